// PIC18F4331 Configuration Bit Settings
  CONFIG "OSC = HS"
  CONFIG "FCMEN" = "ON", IESO = OFF ; "quoted; comment"
#pragma config "BOREN" = "OFF" // off
  config CONFIG2L = 0AH
#pragma config IDLOC0 = 0x1
