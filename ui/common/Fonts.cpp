/*
 * Builds the Gothic font by face name and registers the substitutes that Qt tries in list order
 * when that face is missing.
 */
#include "ui/common/Fonts.h"

#include <QStringList>

namespace veltrane::ui {

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QString::fromUtf8(kGothicFace),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
}

QFont GothicFont(double points) {
  QFont font(QString::fromUtf8(kGothicFace));
  font.setPointSizeF(points);
  font.setWeight(QFont::Normal);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace veltrane::ui
