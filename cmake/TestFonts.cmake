# The fonts every test measures and draws with: copies of the font files of two Debian packages
# that scripts/setup installs (fonts-dejavu-core: the Bitstream Vera licence, with DejaVu's changes
# in the public domain; fonts-liberation2: the SIL Open Font License 1.1), in a folder of the
# build's own, under a fontconfig configuration that names that folder alone. The test main
# (platform/testing/test_main.cpp) and the scripts that run the program (tests/peers) point
# FONTCONFIG_FILE at it, so which font draws a letter, and how wide it is, is the same on every
# machine whatever else it has installed (a CJK font, another Arabic one).
set(VOCALINE_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts)
set(VOCALINE_TEST_FONTCONFIG ${VOCALINE_TEST_FONTS}/fonts.conf)
set(test_font_files)
foreach(file DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSansMono-Bold DejaVuSerif
             DejaVuSerif-Bold)
    list(APPEND test_font_files /usr/share/fonts/truetype/dejavu/${file}.ttf)
endforeach()
foreach(family Sans Serif Mono)
    foreach(style Regular Bold Italic BoldItalic)
        list(APPEND test_font_files
             /usr/share/fonts/truetype/liberation2/Liberation${family}-${style}.ttf)
    endforeach()
endforeach()
foreach(file ${test_font_files})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: scripts/setup installs the fonts the tests use")
    endif()
endforeach()
file(COPY ${test_font_files} DESTINATION ${VOCALINE_TEST_FONTS}/files)
# fontconfig write-locks a cache file it renews (once the fonts' folder changes) and waits for the
# lock: another user who could open one, as the build is readable by others, could hold a read
# lock and stall every test's fonts. The cache folder is the user's alone (its mode's group bits
# are also the mask of any ACL it inherited).
file(MAKE_DIRECTORY ${VOCALINE_TEST_FONTS}/cache)
file(CHMOD ${VOCALINE_TEST_FONTS}/cache DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${VOCALINE_TEST_FONTCONFIG}.new
     "<?xml version=\"1.0\"?>\n<fontconfig>\n"
     "  <dir>${VOCALINE_TEST_FONTS}/files</dir>\n"
     "  <cachedir>${VOCALINE_TEST_FONTS}/cache</cachedir>\n</fontconfig>\n")
# Rewritten only when it changes, so that a configure step does not look like a new font set.
file(COPY_FILE ${VOCALINE_TEST_FONTCONFIG}.new ${VOCALINE_TEST_FONTCONFIG} ONLY_IF_DIFFERENT)
file(REMOVE ${VOCALINE_TEST_FONTCONFIG}.new)
