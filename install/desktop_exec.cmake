# Run at install time: the desktop entries, whose Exec line names the
# kalmora command by its full path under the prefix given then (cmake
# --install --prefix). Expects KALMORA_SOURCE_DIR, KALMORA_BINARY_DIR and
# KALMORA_BIN_DIR.

# The command's path as the program of a desktop entry's Exec line, by
# freedesktop.org's rules: in double quotes when it holds anything but plain path
# characters, with ", `, $ and \ escaped inside; every backslash doubled
# again, as in any string value; and % written %%.
function(kalmora_exec_program path out)
  set(program "${path}")
  if(program MATCHES "[^A-Za-z0-9/._+-]")
    string(REPLACE "\\" "\\\\" program "${program}")
    string(REPLACE "\"" "\\\"" program "${program}")
    string(REPLACE "`" "\\`" program "${program}")
    string(REPLACE "$" "\\$" program "${program}")
    set(program "\"${program}\"")
  endif()
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "%" "%%" program "${program}")
  set(${out} "${program}" PARENT_SCOPE)
endfunction()

kalmora_exec_program("${KALMORA_BIN_DIR}/kalmora" KALMORA_EXEC)
# TryExec is a plain string value: only its backslashes are escaped. A
# desktop skips the entry once the program is gone (after apt purge, the
# user's own autostart copy stays behind).
string(REPLACE "\\" "\\\\" KALMORA_TRYEXEC "${KALMORA_BIN_DIR}/kalmora")
configure_file(${KALMORA_SOURCE_DIR}/cz.kalmora.Kalmora.desktop.in
               ${KALMORA_BINARY_DIR}/cz.kalmora.Kalmora.desktop @ONLY)
configure_file(${KALMORA_SOURCE_DIR}/kalmora-autostart.desktop.in
               ${KALMORA_BINARY_DIR}/kalmora-autostart.desktop @ONLY)
configure_file(${KALMORA_SOURCE_DIR}/kalmora-notify-autostart.desktop.in
               ${KALMORA_BINARY_DIR}/kalmora-notify-autostart.desktop @ONLY)
configure_file(${KALMORA_SOURCE_DIR}/kalmora-notify.service.in
               ${KALMORA_BINARY_DIR}/kalmora-notify.service @ONLY)
