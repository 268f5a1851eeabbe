# What the game is known by, each fact set once here: the code, the menu entry, the AppStream
# file, the manual page, the package and the tests are configured from these. Included before
# project(), which takes its version from here.

set(ZARVIK_VERSION "1.0.0")
# what players and the desktop call the game: the caption, the sound mixer's list, the menu
# entry, the manual page, the software centre, the music files' tag
set(ZARVIK_DISPLAY_NAME "Zarvik")
set(ZARVIK_RELEASE_DATE "2026-12-12")
# the desktop file's and AppStream's id, which the launcher also gives itself on Wayland
set(ZARVIK_APP_ID "org.zarvik.Zarvik")
# WM_CLASS of every window of ours, instance and class; the menu entry's StartupWMClass is the class
set(ZARVIK_WINDOW_INSTANCE "zarvik")
set(ZARVIK_WINDOW_CLASS "Zarvik")
# the theme icon's name: the menu entry's Icon=, the installed icons' file name, and what the game's
# sound stream names for the desktop's volume controls
set(ZARVIK_ICON_NAME "zarvik")
# the icon theme's sizes the generator draws and the install puts under hicolor, each as the media
# file <prefix><size><suffix> (icon48.png)
set(ZARVIK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZARVIK_ICON_FILE_PREFIX "icon")
set(ZARVIK_ICON_FILE_SUFFIX ".png")
# what the windows carry for a task switcher to pick from; more would only fatten the property
set(ZARVIK_WINDOW_ICON_SIZES 16 32 48 64 128)

foreach(size IN LISTS ZARVIK_WINDOW_ICON_SIZES)
  if(NOT size IN_LIST ZARVIK_ICON_SIZES)
    message(FATAL_ERROR "window icon size ${size} is not among the drawn sizes ${ZARVIK_ICON_SIZES}")
  endif()
endforeach()

# the media file of the icon at one size
function(zarvikIconFile size outVar)
  set(${outVar} "${ZARVIK_ICON_FILE_PREFIX}${size}${ZARVIK_ICON_FILE_SUFFIX}" PARENT_SCOPE)
endfunction()
set(ZARVIK_ICON_FILES)
foreach(size IN LISTS ZARVIK_ICON_SIZES)
  zarvikIconFile(${size} file)
  list(APPEND ZARVIK_ICON_FILES ${file})
endforeach()

# the sizes as C++ and JSON list them
string(REPLACE ";" ", " ZARVIK_ICON_SIZES_COMMAS "${ZARVIK_ICON_SIZES}")
string(REPLACE ";" ", " ZARVIK_WINDOW_ICON_SIZES_COMMAS "${ZARVIK_WINDOW_ICON_SIZES}")

# The Debian changelog wants the release date as RFC 2822, with its weekday; noon UTC.
function(rfc2822Date isoDate outVar)
  if(NOT isoDate MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "the release date must be YYYY-MM-DD, not ${isoDate}")
  endif()
  set(year "${CMAKE_MATCH_1}")
  set(day "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "^0" "" dayNumber "${day}")
  math(EXPR monthIndex "${month} - 1")
  set(monthNames Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET monthNames ${monthIndex} monthName)
  # Sakamoto's weekday, 0 for Sunday: January and February count with the year before
  set(monthOffsets 0 3 2 5 0 3 5 1 4 6 2 4)
  list(GET monthOffsets ${monthIndex} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${dayNumber}) % 7")
  set(dayNames Sun Mon Tue Wed Thu Fri Sat)
  list(GET dayNames ${weekday} dayName)
  set(${outVar} "${dayName}, ${day} ${monthName} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()
rfc2822Date("${ZARVIK_RELEASE_DATE}" ZARVIK_RELEASE_DATE_RFC2822)
