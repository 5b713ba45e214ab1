#pragma once

#include <string_view>

namespace ui {

// The mark that stands in for a character a reader could not otherwise
// see: its abbreviation, as Unicode's name aliases and code charts give it,
// which KeyBox draws in a frame so that it reads as a mark and not as text.
// Empty for every character that shows as itself.
//
// Marked, so that every character that changes a code is seen:
// - the C0 controls U+0000..U+001F (NUL ... US, the tab as TAB), DEL, and
//   the C1 controls U+0080..U+009F (PAD ... APC);
// - the format characters that show as nothing: soft hyphen SHY, zero width
//   space ZWSP, word joiner WJ, zero width no-break space (byte order mark)
//   BOM, and the bidirectional controls, which would otherwise reorder
//   what is shown: LRM, RLM, ALM, LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI,
//   PDI;
// - the line and paragraph separators LSEP, PSEP, which would end the row's
//   line, and the object replacement character OBJ, which the toolkit lays
//   out as nothing.
// Shown as themselves: everything else, the space and the other spaces,
// and what scripts and emoji need to render as intended: the zero width
// joiner and non-joiner, variation selectors, combining marks, tags.
//
// A mark is only what is shown: copying and saving get the text itself, and
// so does assistive technology, but for NUL, which its bus cannot carry (see
// AccessibleText.h).
std::string_view VisibleMark(char32_t character) noexcept;

}  // namespace ui
