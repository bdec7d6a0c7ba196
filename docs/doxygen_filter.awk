# Doxygen's input filter for the public header: its plain comments become documentation
# without the header being written for the tool. A comment block documents the
# declaration below it, a trailing comment the member on its line, the file's opening
# lines the file. Separator lines stay plain, and so does a section title between two of
# them that no declaration follows. A forward class declaration does not take the
# comment above it: that documents the next declaration.
function separator(line) { return line ~ /^[ \t]*\/\/ -------+$/ }
function comment(line) { return line ~ /^[ \t]*\/\/( |$)/ }
function as_doc(line) { sub(/\/\//, "///", line); return line }
function flush() { if (pending != "") { printf "%s", pending; pending = "" } }
NR == 1 && comment($0) { print "/// \\file"; print as_doc($0); opening = 1; next }
opening && comment($0) { print as_doc($0); next }
{ opening = 0 }
separator($0) {
  # A block between two separators: documentation if a declaration follows, else a title.
  flush()
  block = $0 "\n"
  while ((getline line) > 0 && !separator(line)) block = block line "\n"
  block = block line "\n"
  if ((getline after) <= 0) after = ""
  if (after ~ /^[ \t]*$/) {
    printf "%s%s\n", block, after
  } else {
    n = split(block, lines, "\n")
    for (i = 1; i < n; i++) pending = pending (separator(lines[i]) ? lines[i] : as_doc(lines[i])) "\n"
    handle(after)
  }
  next
}
{ handle($0) }
function handle(line) {
  if (line ~ /^[ \t]*\/\/ --- /) { flush(); print line; return }
  if (comment(line)) { pending = pending as_doc(line) "\n"; return }
  if (line ~ /^class [A-Za-z_]+;$/) { print line; return }
  if (line ~ /^[ \t]*$/ ) { if (pending == "") print line; return }
  flush()
  if (line ~ /[;{][ \t]+\/\/ / && !comment(line)) sub(/[ \t]+\/\/ /, " ///< ", line)
  print line
}
END { flush() }
