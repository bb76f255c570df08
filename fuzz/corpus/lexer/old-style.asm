@	"; Old style, one option per line
  __CONFIG _CONFIG1, _FOSC_HS & _WDTE_OFF & _CP_OFF
  __CONFIG _CONFIG2, _LVP_OFF
