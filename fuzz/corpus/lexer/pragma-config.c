€E// PIC18F47Q43 Configuration Bit Settings

// CONFIG1
#pragma config FEXTOSC = ECH        // External Oscillator Selection (EC above 8 MHz)
#pragma config RSTOSC = EXTOSC, CLKOUTEN = OFF
#pragma   config "WDTE = OFF"

/* a block comment
   over two lines */
#include <xc.h>
#include "sub/dir.h"  // local header
#define F_OSC 64000000UL

static const unsigned char id[] = {0x1F, 7, 'a'};
int main(void) { return x / 2; }
