#pragma once
// The operations on the text-extension list: the list text shown in the
// configuration dialog and stored as line 5 of veltrane.cfg, and adding or
// removing one extension after taking the list back from an edited list text.
#include <string>
#include <string_view>

#include "platform/MessageBox.h"
#include "settings/TextExtensions.h"

namespace veltrane::settings {

// The entries joined by ", " ("txt, csv"); "" for an empty list.
std::string JoinTypeList(const TextExtensions& extensions);

// Replaces the list by the parse of listText: blank-separated tokens (split
// with SplitFirstToken), each trimmed and stripped of one trailing comma,
// then parted at every further comma or line end, at most 33 entries; an
// empty token (the text ended) or an empty entry (a lone ",", or ",,") ends
// the list. No entry holds a blank, a comma or a line end, so the list text
// JoinTypeList makes of the result, written as line 5 of veltrane.cfg, reads
// back as the same entries ("txt,csv" is txt and csv at once and after a
// restart).
void TakeOverTypeList(std::string_view listText, TextExtensions& extensions);

// Takes the list over from listText, then removes extension (trimmed).
// Returns the 1-based position the removed entry had, or 0 after showing
// "Error: No File Type" when it is not in the list.
int KillType(std::string_view extension, std::string_view listText, TextExtensions& extensions,
             platform::MessageBox& box);

// Takes the list over from listText, then appends extension (trimmed).
// Returns 0 after showing "Error: File Type exist" when it is present.
// Otherwise returns the number of entries plus one: the position where it was
// stored, or, when the list already holds 31 or more entries, the position it
// was refused at after showing "Error: Too many File Type", or, when the
// extension holds a comma or a line end (the file would read it back as two),
// after showing "Error: File Type cannot hold a comma (,) or a line break".
// An empty extension stores nothing and only takes the list over.
int PutType(std::string_view extension, std::string_view listText, TextExtensions& extensions,
            platform::MessageBox& box);

}  // namespace veltrane::settings
