#include <xc.h>
#pragma config FOSC = HS, WDTE = OFF // oscillator
# pragma config CONFIG1L = 0x20 /* whole word */
#pragma config
