# Runs at install time, when the final prefix is known: writes the desktop entry with the launcher's
# absolute path in Exec (the desktop's PATH need not hold PREFIX/bin) and installs it.
# Expects ORVEX_DESKTOP_IN, ORVEX_APP_ID, ORVEX_LAUNCHER (absolute, without DESTDIR) and
# ORVEX_STAGING_DIR.

if(ORVEX_LAUNCHER MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The installation path \"${ORVEX_LAUNCHER}\" holds a line break or tab; a desktop entry cannot start it.")
endif()

# Exec quoting of the desktop entry format: an argument with reserved characters is put in double
# quotes with " ` $ \ escaped; then the string escape doubles every backslash, and % is doubled.
if(ORVEX_LAUNCHER MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  set(ORVEX_DESKTOP_EXEC "${ORVEX_LAUNCHER}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${ORVEX_LAUNCHER}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(ORVEX_DESKTOP_EXEC "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" ORVEX_DESKTOP_EXEC "${ORVEX_DESKTOP_EXEC}")

# A private staging folder, so that two installations at once never share the file.
string(RANDOM LENGTH 12 tag)
set(stage "${ORVEX_STAGING_DIR}/desktop-entry-${tag}")
configure_file("${ORVEX_DESKTOP_IN}" "${stage}/${ORVEX_APP_ID}.desktop" @ONLY)
file(INSTALL "${stage}/${ORVEX_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
file(REMOVE_RECURSE "${stage}")
