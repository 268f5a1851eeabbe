# cmake -P: the changelog's RFC 2822 date is worked out from the ISO release date. The expected
# strings are what `date -R` says for noon UTC on each day: leap days, both sides of March (where
# the weekday rule counts the year before), century years, one-digit days and months.
cmake_minimum_required(VERSION 3.18)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/identity.cmake)

set(cases
  "2026-12-12|Sat, 12 Dec 2026 12:00:00 +0000"
  "2024-02-29|Thu, 29 Feb 2024 12:00:00 +0000"
  "2024-01-01|Mon, 01 Jan 2024 12:00:00 +0000"
  "2000-03-01|Wed, 01 Mar 2000 12:00:00 +0000"
  "1999-12-31|Fri, 31 Dec 1999 12:00:00 +0000"
  "2025-02-28|Fri, 28 Feb 2025 12:00:00 +0000"
  "2026-03-01|Sun, 01 Mar 2026 12:00:00 +0000"
  "2030-07-04|Thu, 04 Jul 2030 12:00:00 +0000"
  "2100-02-28|Sun, 28 Feb 2100 12:00:00 +0000"
  "2027-01-09|Sat, 09 Jan 2027 12:00:00 +0000")
set(failed 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 iso)
  list(GET parts 1 want)
  rfc2822Date("${iso}" got)
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${iso}: got \"${got}\", want \"${want}\"")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "wrong RFC 2822 dates")
endif()
