# The real-mode programs run under DOSBox (label "dosbox"). DOSBox has no IDE
# controller, so every run sees a channel whose ports all read 0xFF: an error
# 255 on the drive's line and a speed that cannot be measured. Each run with
# a drive lasts about 35 s of emulated time, which DOSBox keeps in step with
# real time (the busy waits of the reset and the drive select time out).
find_program(DRVSCOPE_DOSBOX NAMES dosbox)
if(NOT DRVSCOPE_DOSBOX)
  message(STATUS "dosbox not found: the DOSBox tests are left out (tools/install-deps)")
  return()
endif()

set(DOSBOX_RUN ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_run.py
               --dosbox ${DRVSCOPE_DOSBOX})
set(DOS_EXPECTED ${PROJECT_SOURCE_DIR}/tests/dos/expected)

# TIMEOUT is about three times what the run takes on an idle machine. It only
# stops a DOSBox that hangs, so it is given four times over again: on a busy
# machine DOSBox gets less of the processor, and a slow run must not read as
# a failed one.
function(drvscope_dosbox_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 30)
  endif()
  math(EXPR guard "${T_TIMEOUT} * 4")
  add_test(NAME dosbox.${name} COMMAND ${DOSBOX_RUN} --timeout ${guard} ${T_COMMAND})
  math(EXPR ctest_timeout "${guard} + 20")
  set_tests_properties(dosbox.${name} PROPERTIES LABELS "dosbox" TIMEOUT ${ctest_timeout})
endfunction()

# The harness itself: an exit code other than 0 comes back through the
# ERRORLEVEL ladder (five-byte programs: mov ax,4C07h / int 21h).
drvscope_dosbox_test(harness_exit_code COMMAND --program-hex B8074CCD21 --expect-rc 7)
drvscope_dosbox_test(harness_exit_code_255 COMMAND --program-hex B8FF4CCD21 --expect-rc 255)

# The Linux program on a simulated PC with no controller prints the same
# bytes as the DOS program under DOSBox, when it has been built.
set(no_controller ${PROJECT_SOURCE_DIR}/tests/machines/no-controller.json)

foreach(lang en fr)
  string(TOUPPER ${lang} dir)
  set(program ${DOS_OUT}/${lang}/DRVSCOPE.COM)
  set(linux_help "")
  if(TARGET drvscope-${lang} AND EXISTS ${no_controller})
    set(linux_help --expect-like "$<TARGET_FILE:drvscope-${lang}> --machine ${no_controller} '/?'")
  endif()
  drvscope_dosbox_test(${lang}.help
    COMMAND --program ${program} --dir ${dir} "--args=/?"
            --expect ${DOS_EXPECTED}/${lang}_help.txt ${linux_help} --expect-rc 0)

  # The message for a processor older than the 80386, in the build's
  # language, and exit code 1. DOSBox emulates nothing older than a 386, so
  # the run starts with a jump past the processor test to that path: in the
  # unpacked image, whose addresses are the ELF's.
  drvscope_dosbox_test(${lang}.needs_386_path
    COMMAND --program ${DOS_OUT}/${lang}/DRVSCOPE.BIN --elf ${DOS_OUT}/${lang}/drvscope.elf --nm ${DRVSCOPE_NM}
            --enter-at DosOldProcessor --dir ${dir}
            --expect ${DOS_EXPECTED}/${lang}_needs386.txt --expect-rc 1)

  # Loaded into 32 KiB, less than the program unpacks into with its .bss
  # and stack: the unpacking code refuses with one line and exit code 1.
  drvscope_dosbox_test(${lang}.not_enough_memory
    COMMAND --program ${program} --dir ${dir} "--args=/?" --low-memory 32 ${LOWMEM}
            --expect ${DOS_EXPECTED}/${lang}_no_memory.txt --expect-rc 1)

  set(like "")
  if(TARGET drvscope-${lang} AND EXISTS ${no_controller})
    set(like --expect-like "$<TARGET_FILE:drvscope-${lang}> --machine ${no_controller} '/D1'")
  endif()
  # DOSBox's primary channel floats: the error lines come at once, then the
  # line that points at /A.
  drvscope_dosbox_test(${lang}.no_controller_d1 TIMEOUT 30
    COMMAND --program ${program} --dir ${dir} "--args=/D1"
            --expect ${DOS_EXPECTED}/${lang}_no_controller_d1.txt ${like} --expect-rc 0)

  # The secondary channel floats too: both its drives are "not found" right
  # after their reset, without the waits, and the run ends in a moment.
  set(like "")
  if(TARGET drvscope-${lang} AND EXISTS ${no_controller})
    set(like --expect-like "$<TARGET_FILE:drvscope-${lang}> --machine ${no_controller} '/C1'")
  endif()
  drvscope_dosbox_test(${lang}.no_controller_c1 TIMEOUT 30
    COMMAND --program ${program} --dir ${dir} "--args=/C1"
            --expect ${DOS_EXPECTED}/${lang}_no_controller_c1.txt ${like} --expect-rc 0)
endforeach()

# Loaded into a hole that holds what the program needs (PACK_PROGRAM_PARAS:
# its code, data, .bss and stack, from its PSP on), rounded up to a KiB,
# and 2 KiB more for the copy of the environment that DOS puts first: the
# program unpacks inside its block, leaving the memory above it untouched,
# and runs. The hole follows the program's size, read from the build. (A
# hole just short of the need cannot show the guard untouched: the need is
# above 64 KiB, so such a block ends inside the segment, and DOSBox still
# sets SP to FFFEh and writes the word there itself, in the guard.)
drvscope_dosbox_test(en.help_in_just_enough_memory
  COMMAND --program ${DOS_OUT}/en/DRVSCOPE.COM --dir EN "--args=/?"
          --low-memory need+2 ${LOWMEM} --stub-elf ${DOS_OUT}/en/pack/unpack.elf --nm ${DRVSCOPE_NM}
          --expect ${DOS_EXPECTED}/en_help.txt --expect-rc 0)

# The packed program starts with the registers, SP, the word at SS:SP and
# FLAGS the plain one gets from DOS (the direction flag clear in both), in
# the whole segment and in a 44 KiB block.
drvscope_dosbox_test(packed_entry_state
  COMMAND --program ${ENTRY_PACKED} --expect-same-as ${ENTRY_PLAIN} --expect-rc 0)
drvscope_dosbox_test(packed_entry_state_44_kib
  COMMAND --program ${ENTRY_PACKED} --expect-same-as ${ENTRY_PLAIN} --low-memory 44 ${LOWMEM}
          --expect-rc 0)

# English only: "-" for "/" and /H ask for the help too.
drvscope_dosbox_test(en.help_dash_h
  COMMAND --program ${DOS_OUT}/en/DRVSCOPE.COM --dir EN "--args=-h"
          --expect ${DOS_EXPECTED}/en_help.txt --expect-rc 0)
# A drive number that names no drive: the banner and the line that says
# numbers above 1 need /A or /C; the final reset and drive select still
# run, and the program ends with code 0.
drvscope_dosbox_test(en.no_drive_d2 TIMEOUT 60
  COMMAND --program ${DOS_OUT}/en/DRVSCOPE.COM --dir EN "--args=/D2"
          --expect ${DOS_EXPECTED}/en_d2.txt --expect-rc 0)

# Standard output on a file open for reading only: the first flush fails
# with DOS error 5 (access denied). The French program ends at the end of
# that write statement with the error number as its exit code; nothing
# reaches the file (the "Runtime error" line fails in the same way).
drvscope_dosbox_test(fr.failed_write_exit_code
  COMMAND --program ${DOS_OUT}/fr/DRVSCOPE.COM --dir FR "--args=/?"
          --readonly-stdout ${ROSTDOUT} --expect ${DOS_EXPECTED}/empty.txt --expect-rc 5)
