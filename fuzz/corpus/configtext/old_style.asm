	LIST p=18F2550, r=dec
	#include <p18F2550.inc>
	__CONFIG _CONFIG1H, _FOSC_HS_1H & H'0F'
	__config _CONFIG9H, _WDT_OFF_2H
