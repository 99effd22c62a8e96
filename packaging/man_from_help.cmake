# Writes the manual page of vantorix-cli from its --help text, so that the two never differ.
#   cmake -DPROGRAM=path/to/vantorix-cli -DOUTPUT=vantorix-cli.1 -DVERSION=2.50 -P man_from_help.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
# roff: a backslash is written \e, and a line may not start with a dot or an apostrophe.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
file(WRITE ${OUTPUT}
".TH VANTORIX-CLI 1 \"December 2026\" \"Vantorix ${VERSION}\" \"User Commands\"
.SH NAME
vantorix-cli \\- Vantorix and Hostorix without windows: scans, host tools, reports, exports, watches
.SH SYNOPSIS
.B vantorix-cli
\\fICOMMAND\\fR [\\fIOPTIONS\\fR]
.SH DESCRIPTION
The commands and options as \\fBvantorix-cli --help\\fR gives them:
.PP
.nf
${help}.fi
.SH EXIT STATUS
As the Exit status paragraph above gives it: 0 done, 1 failure, 2 bad arguments, 3 no right to
open raw sockets, 4 a profile that cannot be read, 130 stopped by a signal.
.SH SEE ALSO
.BR vantorix (1),
.BR hostorix (1)
")
