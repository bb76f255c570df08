@	"#IF __PROCESSOR__ = "16F628A"
#ELSE
#ERROR "wrong device"
#ENDIF