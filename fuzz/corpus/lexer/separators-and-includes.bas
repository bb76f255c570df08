adescription
' text
enddescription
' tail
include "a.bas"
include "b.bas"
{$OPTION}
"open string
