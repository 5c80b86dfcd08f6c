# Writes INPUT, a UTF-8 text with LF line ends, to OUTPUT as Windows Notepad opens any text
# readably: a UTF-8 byte order mark first, CR LF line ends.
#   cmake -DINPUT=windows.zh-CN.txt -DOUTPUT=README.zh-CN.txt -P windows_text.cmake
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUTPUT}" "${bom}${text}")
