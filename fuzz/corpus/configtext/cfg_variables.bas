;----[18F2550 Hardware Configuration]-------------------------------------------
#IF __PROCESSOR__ = "18F2550"
  #DEFINE MCU_FOUND 1
#CONFIG
cfg1H = _FOSC_HS_1H           ; HS
cfg1H&= _XT_OSC_1H
  __CONFIG _CONFIG1H, cfg1H

#ENDCONFIG
#ENDIF
