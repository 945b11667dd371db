# Included with SOURCE, OUTPUT and SCHEMA set (or run as cmake -DSOURCE=song.yaml
# -DOUTPUT=copy.yaml -DSCHEMA=path -P rewrite_modeline.cmake). Copies a song whose first line is a language server's modeline, pointing
# the modeline at SCHEMA: the songs name the schema where it lies in the
# source tree, and an installed song must name it where it is installed.
set(modeline "# yaml-language-server: $schema=")
file(READ ${SOURCE} text)
string(FIND "${text}" "${modeline}" at)
string(FIND "${text}" "\n" end)
if(NOT at EQUAL 0 OR end EQUAL -1)
  message(FATAL_ERROR "${SOURCE} must begin with a line \"${modeline}...\"")
endif()
string(SUBSTRING "${text}" ${end} -1 rest)
file(WRITE ${OUTPUT} "${modeline}${SCHEMA}${rest}")
