# Copies the interface font files (fetched into .deps/fonts by
# scripts/fetch-fonts.sh) beside the executable; nothing to do without them.
file(GLOB font_files "${SRC}/*.ttf")
if(font_files)
  file(MAKE_DIRECTORY "${DST}")
  file(COPY ${font_files} DESTINATION "${DST}")
endif()
