@	"starttitleblock
' comment in title
' second comment
endtitleblock
' after the block
x = 1
