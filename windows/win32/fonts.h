#pragma once

// Which installed Windows font draws each face the forms name.
//
// The forms ask for 隶书, 宋体 and 黑体. A Chinese Windows has 宋体 and 黑体,
// but 隶书 usually comes with an office suite, and a Windows of another
// language may lack 黑体 as well; a face asked for by a name that is not
// installed is replaced by whatever the font mapper picks. So each face has
// an ordered list of fonts that look alike (the window rules' list for
// Windows), and the first one installed (enumerated for GB2312) is the one
// the controls ask for.

#include "forms.h"

#include <windows.h>

#include <string>
#include <vector>

namespace jiajian::win32 {

// The fonts that may draw the face, best first; the face's own name first.
const std::vector<std::wstring>& FaceCandidates(forms::Face face);

// Whether a font family of that name with GB2312 characters is installed.
bool FontInstalled(const wchar_t* family);

// The name the controls ask for: the first installed of the candidates, or
// the face's own name when none is (the font mapper then has the choice).
// Looked up once per run.
const std::wstring& ChosenFace(forms::Face face);

}  // namespace jiajian::win32
