#pragma once
// The windows' font: the Japanese gothic face the controls were laid out
// for, or the nearest installed one.
#include <QFont>

namespace veltrane::ui {

inline constexpr const char* kGothicFace = "ＭＳ Ｐゴシック";

// Registers the faces that stand in for kGothicFace (IPAPGothic, then Noto
// Sans CJK JP). Call once after the application object exists.
void InstallFontSubstitutes();

// kGothicFace, regular, at points (9.75 or 11.25).
QFont GothicFont(double points);

}  // namespace veltrane::ui
