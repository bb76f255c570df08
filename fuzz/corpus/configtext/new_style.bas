ASM
  CONFIG  FOSC=HS, WDT = OFF ; comment
  config fosc = xt,, LVP
@ __config _WDT_OFF_2H
ENDASM
