#!/bin/sh
# Stands in for the web browser under Wine (the WineBrowser registry key names it): appends the
# URL it was given, as one line, to the file of its own name plus ".log".
printf '%s\n' "$1" >> "$0.log"
