#pragma once

#include <QList>
#include <QWidget>

class ElidedLabel;
class Logo;
class RoleChip;

// The block beside (or above) the sign-in form: the logo, the product title on two lines, a
// one-line description and the chips of the three roles this client serves, wrapping onto
// further lines when they do not fit. The compact form, used above the form on narrow
// windows, has a smaller logo and title and centres everything; the full form is aligned to
// the leading edge.
class LoginHero : public QWidget {
    Q_OBJECT
public:
    explicit LoginHero(bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    Logo* logo() const { return logo_; }
    // "Kestrel:" and "The Internship Workspace".
    QList<ElidedLabel*> titleLines() const { return titleLines_; }
    ElidedLabel* description() const { return description_; }
    QList<RoleChip*> roleChips() const { return chips_; }

private:
    bool compact_;
    Logo* logo_;
    QList<ElidedLabel*> titleLines_;
    ElidedLabel* description_;
    QList<RoleChip*> chips_;
};
