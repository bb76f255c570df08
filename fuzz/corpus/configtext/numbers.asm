	list p=16f877a, r=dec
	__CONFIG H'2007', H'3F31'
	__config 16371
	radix hex
	__CONFIG _CONFIG1, 0x2FF4 & _WDT_OFF
cfg = 3F72h
	__CONFIG cfg
	__CONFIG 0x300001, B'00001000'
