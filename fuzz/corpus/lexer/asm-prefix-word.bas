aasmlabel = 1
x = 2
