aFOR i = 1 TO 10
  x = x + 1.5e3
NEXT i
WHILE x > 0
  x = x - 1
WEND
sub foo
  bar
end sub
WEND
