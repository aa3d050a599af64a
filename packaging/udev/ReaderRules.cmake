# Writes the udev rule that lets the group dtr-reader open the USB fingerprint
# readers that libfprint supports, and nothing else. The list comes from the
# hardware database that libfprint installs (its "Supported by libfprint driver"
# sections; the "Known unsupported devices" at its end are left out).
#   cmake -DHWDB=/lib/udev/hwdb.d/60-autosuspend-libfprint-2.hwdb -DOUTPUT=FILE -P ReaderRules.cmake
if(NOT EXISTS "${HWDB}")
  message(FATAL_ERROR "libfprint's hardware database ${HWDB} is missing (package libfprint-2-2)")
endif()
file(STRINGS "${HWDB}" lines)
set(rules "# Fingerprint readers supported by libfprint: the group dtr-reader may open them.\n")
string(APPEND rules "# Made from ${HWDB} when the package was built.\n")
set(supported FALSE)
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^# Supported by libfprint driver")
    set(supported TRUE)
  elseif(line MATCHES "^# Known unsupported devices")
    set(supported FALSE)
  elseif(supported AND line MATCHES "^usb:v([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])p([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])\\*$")
    string(TOLOWER "${CMAKE_MATCH_1}" vendor)
    string(TOLOWER "${CMAKE_MATCH_2}" product)
    string(APPEND rules "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"${vendor}\", ATTR{idProduct}==\"${product}\", GROUP=\"dtr-reader\", MODE=\"0660\"\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no supported reader found in ${HWDB}")
endif()
file(WRITE "${OUTPUT}" "${rules}")
