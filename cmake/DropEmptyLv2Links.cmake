# cmake -D TTL=dsp.ttl -P DropEmptyLv2Links.cmake: removes properties whose value is
# an empty link ("<>"), which a Turtle reader resolves to the file itself.
file(READ "${TTL}" text)
string(REGEX REPLACE "\n[\t ]*[a-z]+:[A-Za-z]+ <> ;" "" text "${text}")
file(WRITE "${TTL}" "${text}")
