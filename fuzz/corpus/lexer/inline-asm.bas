€E@ __config _CP_OFF
x = 1 ; @ is not here
@ movlw 0x10
