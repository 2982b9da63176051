// Every end-to-end case, declared here alone: e2e.exe's table of cases is
// made from these rows by the compiler, and the build registers one test
// for each row from the same file (tests/e2e/e2e.cmake), so neither needs
// the other to run. A row is
//   CASE(name, subject, needs, group)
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
// One row a line, nothing else on it: the build reads the lines that begin
// with "CASE(" and refuses one that it cannot read.

// Where it looks, and what counts as found.
CASE(found_per_user, lookup, nothing, also_wow64)
CASE(per_user_trailing_separator, lookup, nothing, once)
CASE(found_machine_wide, lookup, nothing, also_wow64)
CASE(found_nowhere, lookup, nothing, also_wow64)
CASE(directory_bearing_the_name, lookup, nothing, once)
CASE(integer_is_a_relative_folder, lookup, nothing, once)
CASE(folder_needing_shortening, lookup, short_names, once)
CASE(read_only_machine_key, lookup, nothing, once)
// Hostile registry data.
CASE(string_without_terminator, lookup, nothing, once)
CASE(string_of_1_byte, lookup, nothing, once)
CASE(string_of_0_bytes, lookup, nothing, once)
CASE(zero_byte_inside_the_folder, lookup, nothing, once)
CASE(folder_of_60000_characters, lookup, nothing, once)
CASE(folder_beyond_ascii, lookup, nothing, once)
CASE(star_in_the_folder, lookup, nothing, once)
CASE(question_mark_in_the_folder, lookup, nothing, once)
CASE(blanks_around_the_folder, lookup, nothing, once)
CASE(blanks_only, lookup, nothing, once)
CASE(expandable_string, lookup, nothing, once)
CASE(multi_string, lookup, nothing, once)
CASE(binary, lookup, nothing, once)
CASE(negative_integer, lookup, nothing, once)
CASE(relative_folder, lookup, nothing, once)
// Folders whose last character ends in the separator's byte in a
// double-byte code page: 932, and 936, whose lead byte 0xA0 is none in 932.
CASE(cp932_machine_wide_folder_ending_in_0x5c, lookup, cp932, once)
CASE(cp932_machine_wide_folder_and_separator, lookup, cp932, once)
CASE(cp932_machine_wide_folder_ending_in_82a0, lookup, cp932, once)
CASE(cp932_per_user_folder_ending_in_0x5c, lookup, cp932, once)
CASE(cp936_machine_wide_folder_ending_in_0x5c, lookup, cp936, once)

// The clipboard.
CASE(earlier_content_gone, clipboard, nothing, also_wow64)
CASE(clipboard_held_by_another, clipboard, nothing, once)
CASE(contention, clipboard, nothing, once)
CASE(clipboard_refusal_ends_the_run, clipboard, nothing, once)
CASE(input_language_japanese, clipboard, japanese_input, once)
CASE(clipboard_step_failures, clipboard, nothing, once)
CASE(clipboard_owner_and_memory, clipboard, nothing, once)

// A failure's report.
CASE(report_in_message_box, reports, nothing, once)
CASE(report_when_standard_error_refuses, reports, nothing, once)
CASE(report_to_a_redirected_file, reports, nothing, once)
CASE(batch_example, reports, nothing, once)
CASE(start_wait_sets_errorlevel, reports, nothing, once)

// The image.
CASE(version_record, image, nothing, once)
CASE(manifest, image, nothing, once)

// The program's own runtime.
CASE(runtime_failures_end_the_run, runtime, nothing, once)
CASE(runtime_constructors_and_memory, runtime, nothing, once)

// 64-bit Windows.
CASE(wow64_machine_wide_from_either_view, wow64, wow64, once)
CASE(wow64_registry_view, wow64, wow64, once)
