// Every end-to-end case, declared here alone: e2e.exe's table of cases is
// made from these rows by the compiler, and the build registers one test
// for each row from the same file (tests/e2e/e2e.cmake), so neither needs
// the other to run. A row is
//   CASE(name, subject, needs, group, seconds)
// name     the case, and the name of its function in e2e::cases, defined in
//          tests/e2e/SUBJECT.cc (a name twice stops the build, naming it)
// subject  the file of cases it belongs to; the build compiles every
//          subject that a row names
// needs    what it needs of the machine beyond Win32 itself: nothing;
//          short_names (8.3 names made on drive C:); cp932 (the Japanese
//          ANSI code page); cp936 (the Simplified Chinese one);
//          japanese_input (a Japanese input language on a Western code
//          page); wow64 (a 32-bit program on 64-bit Windows)
// group    also_wow64 for a main path that runs in the WoW64 group too (a
//          32-bit build in a 64-bit prefix), else once
// seconds  its time limit: e2e.exe ends a case still running then, with
//          status 124; some three times the longest the case's test took
//          in any run seen (under QEMU on a loaded machine, a start of
//          Wine included), and a minute at the least. Its test's limit is
//          a minute more, for making its prefix; a Windows job's holds
//          them all (tests/workflow/meaning)
// One row a line, nothing else on it: the build reads the lines that begin
// with "CASE(" and refuses one that it cannot read.

// Where it looks, and what counts as found.
CASE(found_per_user, lookup, nothing, also_wow64, 60)
CASE(per_user_trailing_separator, lookup, nothing, once, 60)
CASE(found_machine_wide, lookup, nothing, also_wow64, 60)
CASE(found_nowhere, lookup, nothing, also_wow64, 60)
CASE(directory_bearing_the_name, lookup, nothing, once, 60)
CASE(integer_is_a_relative_folder, lookup, nothing, once, 60)
CASE(folder_needing_shortening, lookup, short_names, once, 60)
CASE(read_only_machine_key, lookup, nothing, once, 60)
// Hostile registry data.
CASE(string_without_terminator, lookup, nothing, once, 60)
CASE(string_of_1_byte, lookup, nothing, once, 60)
CASE(string_of_0_bytes, lookup, nothing, once, 60)
CASE(zero_byte_inside_the_folder, lookup, nothing, once, 60)
CASE(folder_of_60000_characters, lookup, nothing, once, 60)
CASE(folder_beyond_ascii, lookup, nothing, once, 60)
CASE(star_in_the_folder, lookup, nothing, once, 60)
CASE(question_mark_in_the_folder, lookup, nothing, once, 60)
CASE(blanks_around_the_folder, lookup, nothing, once, 60)
CASE(blanks_only, lookup, nothing, once, 60)
CASE(expandable_string, lookup, nothing, once, 60)
CASE(multi_string, lookup, nothing, once, 60)
CASE(binary, lookup, nothing, once, 60)
CASE(negative_integer, lookup, nothing, once, 60)
CASE(relative_folder, lookup, nothing, once, 60)
// Folders whose last character ends in the separator's byte in a
// double-byte code page: 932, and 936, whose lead byte 0xA0 is none in 932.
CASE(cp932_machine_wide_folder_ending_in_0x5c, lookup, cp932, once, 60)
CASE(cp932_machine_wide_folder_and_separator, lookup, cp932, once, 60)
CASE(cp932_machine_wide_folder_ending_in_82a0, lookup, cp932, once, 60)
CASE(cp932_per_user_folder_ending_in_0x5c, lookup, cp932, once, 60)
CASE(cp936_machine_wide_folder_ending_in_0x5c, lookup, cp936, once, 60)

// The clipboard.
CASE(earlier_content_gone, clipboard, nothing, also_wow64, 60)
CASE(clipboard_held_by_another, clipboard, nothing, once, 60)
CASE(contention, clipboard, nothing, once, 300)
CASE(clipboard_refusal_ends_the_run, clipboard, nothing, once, 60)
CASE(input_language_japanese, clipboard, japanese_input, once, 60)
CASE(clipboard_step_failures, clipboard, nothing, once, 80)
CASE(clipboard_owner_and_memory, clipboard, nothing, once, 60)

// A failure's report.
CASE(report_in_message_box, reports, nothing, once, 60)
CASE(report_when_standard_error_refuses, reports, nothing, once, 60)
CASE(report_to_a_redirected_file, reports, nothing, once, 60)
CASE(batch_example, reports, nothing, once, 60)
CASE(start_wait_sets_errorlevel, reports, nothing, once, 100)

// The image.
CASE(version_record, image, nothing, once, 60)
CASE(manifest, image, nothing, once, 60)

// The program's own runtime.
CASE(runtime_failures_end_the_run, runtime, nothing, once, 60)
CASE(runtime_constructors_and_memory, runtime, nothing, once, 60)

// 64-bit Windows.
CASE(wow64_machine_wide_from_either_view, wow64, wow64, once, 60)
CASE(wow64_registry_view, wow64, wow64, once, 60)
