€Ex = 1
ASM
  __config _CP_OFF & _WDT_ON
start movlw 5 ; note
ENDASM
y = $1F + %101
