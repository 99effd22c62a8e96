# Writes the manual page of vantorix-cli from its --help text, so that the two never differ.
#   cmake -DPROGRAM=path/to/vantorix-cli -DOUTPUT=vantorix-cli.1 -DVERSION=2.50 -P man_from_help.cmake
#
# The help is read as vantorix-cli lays it out (app/vantorix-cli/help_format.h):
#   "Usage: vantorix-cli COMMAND ..."  a synopsis, its further lines indented; the program's
#                                      first, then one per command, which starts that command;
#   "Heading:"                         a heading: Arguments and Options within a command, the
#                                      program's own before the commands and after them;
#   "  TAG  TEXT"                      an entry, its further lines indented;
#   other lines                        running text, a blank line between paragraphs.
# The page gets the program's synopsis and description, one subsection per command with its
# options as tagged paragraphs, then the closing sections (exit status, environment); all of it
# filled by man to the reader's width.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

# roff: a backslash is written \e.
string(REPLACE "\\" "\\e" help "${help}")
# The text is split into a CMake list of lines, to which semicolons and brackets mean something:
# they stand in for each other until the page is written.
string(ASCII 1 open)
string(ASCII 2 close)
string(ASCII 3 semicolon)
string(REPLACE ";" "${semicolon}" help "${help}")
string(REPLACE "[" "${open}" help "${help}")
string(REPLACE "]" "${close}" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# An option's name in the text (--report-out) with minus signs, not hyphenated (\%) nor
# broken at its own hyphens.
function(option_minus_signs text out)
  string(REGEX REPLACE "(^|[^A-Za-z0-9])--([a-z])" "\\1\\\\%\\\\-\\\\-\\2" text "${text}")
  foreach(pass RANGE 3)
    string(REGEX REPLACE "(\\\\-\\\\-[a-z0-9\\\\-]*[a-z0-9])-([a-z0-9])" "\\1\\\\-\\2" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A line of running text: one that starts with a dot or an apostrophe would be a request.
function(text_line line out)
  option_minus_signs("${line}" line)
  if(line MATCHES "^[.']")
    set(line "\\&${line}")
  endif()
  set(${out} "${line}\n" PARENT_SCOPE)
endfunction()

# Options (and the minus signs of their names) in bold, the words of their values in italics;
# a tag of other words in bold.
function(entry_tag tag out)
  if(NOT tag MATCHES "^-")
    set(${out} "\\fB${tag}\\fR" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE " " ";" words "${tag}")
  set(roff "")
  foreach(word IN LISTS words)
    if(word MATCHES "^-")
      string(REPLACE "-" "\\-" word "${word}")
      string(APPEND roff " \\fB${word}\\fR")
    else()
      string(APPEND roff " \\fI${word}\\fR")
    endif()
  endforeach()
  string(STRIP "${roff}" roff)
  set(${out} "${roff}" PARENT_SCOPE)
endfunction()

# A synopsis: minus signs as such, and an option kept on one line with its value.
function(synopsis_words words out)
  string(STRIP "${words}" words)
  string(REPLACE "-" "\\-" words "${words}")
  string(REGEX REPLACE "(\\\\-\\\\-[a-z\\\\-]+) ([^\\\\ ])" "\\1\\\\ \\2" words "${words}")
  set(${out} "${words}\n" PARENT_SCOPE)
endfunction()

set(region top)        # top: the program's own; commands: the commands'; closing: after them
set(in_usage FALSE)  # within a synopsis
set(paragraph FALSE) # a blank line came: the next running text starts a paragraph
set(synopsis "")
set(top "")
set(commands "")
set(closing "")
foreach(line IN LISTS lines)
  set(roff "")
  if(line MATCHES "^Usage: vantorix-cli ([a-z]+)(.*)$")
    set(region commands)
    synopsis_words("${CMAKE_MATCH_2}" words)
    set(roff ".SS ${CMAKE_MATCH_1}\n.SY \"vantorix-cli ${CMAKE_MATCH_1}\"\n${words}")
    set(in_usage TRUE)
  elseif(line MATCHES "^(Usage:)? +vantorix-cli (.*)$" AND region STREQUAL "top")
    synopsis_words("${CMAKE_MATCH_2}" words)
    string(APPEND synopsis ".SY vantorix-cli\n${words}.YS\n")
    set(in_usage TRUE)
  elseif(line STREQUAL "")
    if(in_usage AND region STREQUAL "commands")
      set(roff ".YS\n")
    endif()
    set(in_usage FALSE)
    set(paragraph TRUE)
  elseif(in_usage AND line MATCHES "^ +(.*)$")
    synopsis_words("${CMAKE_MATCH_1}" roff)
  elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
    set(heading "${CMAKE_MATCH_1}")
    string(TOUPPER "${heading}" upper)
    if(region STREQUAL "commands" AND heading MATCHES "^(Arguments|Options)$")
      set(roff ".PP\n.B ${heading}:\n")
    elseif(region STREQUAL "top" AND NOT heading STREQUAL "Options")
      set(roff ".SS ${heading}\n")
    else()
      if(region STREQUAL "commands")
        set(region closing)
      endif()
      set(roff ".SH \"${upper}\"\n")
    endif()
    set(paragraph FALSE)
  elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)  +(.*)$")
    entry_tag("${CMAKE_MATCH_1}" tag)
    text_line("${CMAKE_MATCH_3}" text)
    set(roff ".TP\n${tag}\n${text}")
    set(paragraph FALSE)
  elseif(line MATCHES "^ +(.*)$")
    text_line("${CMAKE_MATCH_1}" roff)
  else()
    text_line("${line}" roff)
    if(paragraph)
      set(roff ".PP\n${roff}")
    endif()
    set(paragraph FALSE)
  endif()
  string(APPEND ${region} "${roff}")
endforeach()

set(page ".TH VANTORIX-CLI 1 \"December 2026\" \"Vantorix ${VERSION}\" \"User Commands\"
.SH NAME
vantorix-cli \\- Vantorix and Hostorix without windows: scans, host tools, reports, exports, watches
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
${top}.SH COMMANDS
Each command's help is also given by \\fBvantorix-cli\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR.
${commands}${closing}.SH SEE ALSO
.BR vantorix (1),
.BR hostorix (1)
")
string(REPLACE "${semicolon}" ";" page "${page}")
string(REPLACE "${open}" "[" page "${page}")
string(REPLACE "${close}" "]" page "${page}")
file(WRITE ${OUTPUT} "${page}")
