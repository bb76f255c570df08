# The program's identity on the desktop: one id names the desktop entry, the icon, the metainfo
# and the Wayland app id, so the desktop can match the running window to its entry.
set(ORVEX_APP_ID example.tarnwell.orvex)
set(ORVEX_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/orvex.svg)
set(ORVEX_ICON_SIZES 16 22 24 32 48 64 128 256)
# The PNG sizes of the icon, laid out as the hicolor theme wants them; installed from here.
set(ORVEX_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)

find_program(ORVEX_RSVG_CONVERT rsvg-convert REQUIRED)

# orvex_window_icon(<target>): renders the icon's PNG sizes from the SVG and embeds them in
# <target> under ":/icons", where the program picks them up as its window icon.
function(orvex_window_icon target)
  set(pngs "")
  foreach(size ${ORVEX_ICON_SIZES})
    set(png ${ORVEX_ICON_THEME_DIR}/${size}x${size}/apps/${ORVEX_APP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVEX_ICON_THEME_DIR}/${size}x${size}/apps
      COMMAND ${ORVEX_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${ORVEX_ICON_SVG}
      DEPENDS ${ORVEX_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} orvex_icons PREFIX /icons BASE ${ORVEX_ICON_THEME_DIR} FILES ${pngs})
endfunction()
