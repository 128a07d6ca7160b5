/*
 * The sign-in screen. MacosLoginState holds the typed email and password, the error text, whether
 * the password is hidden and whether an attempt is running, and it emits changed when it toggles,
 * takes an error or moves through an attempt. MacosLogin::render copies that state into the
 * widgets, while the fields feed the state through textChanged. A box layout holds a compact hero,
 * a full hero and the form card. LoginContent sizes that column from the scroll area's width and
 * calls applyLayout, which stacks the parts below narrowBelow and sets hero and card side by side
 * otherwise. Submitting signs in, checks the role, stores and reloads the session, and hands it to
 * the callback.
 */
#include "macos/login/login.h"

#include "macos/common/request_error_message.h"
#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/login/login_hero.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "services/http_client.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int contentMargin = 40;
constexpr int contentMaxWidth = 960;
constexpr int formWidth = 390;
constexpr int narrowSpacing = 28;
constexpr int wideSpacing = 56;
constexpr int fieldHeight = 30;
constexpr int fieldIconSize = 16;
constexpr int fieldPadding = 10;

const QString emptyFieldsMessage = QStringLiteral("Email dan password wajib diisi.");
const QString refusedRoleMessage =
    QStringLiteral("Versi macOS hanya untuk Admin, Mentor, dan Guru / Dosen Pendamping.");

// Draws the password's hidden characters as "•" on every platform (styles differ: some use
// "●" or "*").
class BulletPasswordStyle : public QProxyStyle {
public:
    // Only the password-character hint is replaced; every other hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) {
            return 0x2022;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A single-line text field in the macOS manner: a rounded box with a small icon before the
// text and, optionally, a control at its end; an accent ring while it has the focus.
class LoginField : public QLineEdit {
public:
    LoginField(Icon icon, const QString& placeholder, QWidget* parent = nullptr)
        : QLineEdit(parent) {
        setFrame(false);
        setFont(uiFont(13));
        setPlaceholderText(placeholder);
        setFixedHeight(fieldHeight);
        // The platform focus rectangle is turned off because paintEvent draws its own accent ring.
        setAttribute(Qt::WA_MacShowFocusRect, false);
        // The box is painted here; the style must not fill over it.
        QPalette own = palette();
        own.setColor(QPalette::Base, Qt::transparent);
        setPalette(own);
        icon_ = new IconView(icon, fieldIconSize, textSecondary, this);
        // The icon lets clicks through so they reach the line edit.
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a trailing control the text margins are 31 on the left and 8 on the right.
        updateMargins();
    }

    // A control at the end of the field (the password's eye button).
    void setTrailing(QWidget* widget) {
        trailing_ = widget;
        // Reparenting puts the control over the field, and the margins are recomputed so the text
        // stops before it.
        trailing_->setParent(this);
        updateMargins();
        placeChildren();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        // The icon and the trailing control are placed by hand rather than by a layout, so every
        // resize places them again.
        placeChildren();
    }

    void paintEvent(QPaintEvent* event) override {
        {
            // The painter lives in its own block so it is destroyed before QLineEdit::paintEvent
            // opens another painter on the same widget.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const bool dark = isDark(this);
            // The 1.5 inset keeps the 3-wide focus ring, which is centred on the box edge, inside
            // the widget.
            const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
            const bool focused = hasFocus();
            if (focused) {
                painter.setPen(QPen(withOpacity(accent(this), 0.35), 3));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(box, 6, 6);
            }
            painter.setBrush(dark ? withOpacity(Qt::white, 0.06) : surface(this));
            const QColor border =
                dark ? QColor::fromRgba(0x33FFFFFF) : QColor::fromRgba(0x22000000);
            painter.setPen(QPen(focused ? accent(this) : border, 1));
            painter.drawRoundedRect(box, 6, 6);
        }
        QLineEdit::paintEvent(event);
    }

private:
    void updateMargins() {
        const int leading = fieldPadding + fieldIconSize + 7;
        // For a control whose size hint is 22 wide, trailing is 30 and the right text margin is
        // 28.
        const int trailing = trailing_ ? trailing_->sizeHint().width() + 8 : fieldPadding;
        setTextMargins(leading - 2, 0, trailing - 2, 0);
    }

    void placeChildren() {
        icon_->setGeometry(fieldPadding, (height() - fieldIconSize) / 2, fieldIconSize,
                           fieldIconSize);
        if (trailing_) {
            const QSize size = trailing_->sizeHint();
            // The control sits 5 from the right edge and is centred vertically.
            trailing_->setGeometry(width() - 5 - size.width(), (height() - size.height()) / 2,
                                   size.width(), size.height());
        }
    }

    IconView* icon_;
    QWidget* trailing_ = nullptr;
};

// The scrolled content: the column of hero and form, at most 960 wide, centred with a margin
// of 40 on every side, and centred vertically while it fits. The screen arranges the column
// for the width available to it just before the column is placed.
class LoginContent : public QWidget {
public:
    using ColumnHeight = std::function<int(int)>;
    using Arrange = std::function<void(int)>;

    LoginContent(QWidget* column, ColumnHeight columnHeight, Arrange arrange)
        : column_(column), columnHeight_(std::move(columnHeight)), arrange_(std::move(arrange)) {
        // The column becomes a child of this widget; this widget's height-for-width answers for
        // it.
        column_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    static int availableWidth(int width) {
        // A width of 600 gives 520 and a width of 1200 gives 960. Below 80 the result goes
        // negative, and callers then take the column's minimum width instead.
        return std::min(contentMaxWidth, width - 2 * contentMargin);
    }

    int heightForWidth(int width) const override {
        // The column never goes narrower than its minimum, so at a small width the content is
        // wider than the viewport and scrolls sideways. Margins of 40 are added above and below.
        return columnHeight_(std::max(availableWidth(width), minimumColumnWidth())) +
               2 * contentMargin;
    }

    QSize sizeHint() const override {
        // The preferred width is 960 plus two margins of 40, which is 1040.
        const int width = contentMaxWidth + 2 * contentMargin;
        return {width, heightForWidth(width)};
    }

    // The height follows the width (heightForWidth); the scroll area asks for it.
    QSize minimumSizeHint() const override { return {minimumColumnWidth() + 2 * contentMargin, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

    bool event(QEvent* event) override {
        // The column's content changed its size (an error appeared): place it again.
        if (event->type() == QEvent::LayoutRequest) {
            // updateGeometry tells the scroll area that the height for a given width changed, and
            // place sets the column again without waiting for a resize.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    int minimumColumnWidth() const { return column_->minimumSizeHint().width(); }

    void place() {
        // This uses the same width rule as heightForWidth, so the column gets exactly the height
        // the scroll area reserved.
        const int available = std::max(availableWidth(width()), minimumColumnWidth());
        // The arrangement runs first, so the box direction and card width match this width before
        // the column gets its geometry.
        arrange_(available);
        const int height = columnHeight_(available);
        const int x = std::max(0, (width() - available) / 2);
        // The column is centred while it fits and otherwise pinned 40 from the top. For example, a
        // height of 700 and a column of 500 give y = 100; a column of 800 gives y = 40.
        const int y = std::max(contentMargin, (this->height() - height) / 2);
        column_->setGeometry(x, y, available, height);
    }

    QWidget* column_;
    ColumnHeight columnHeight_;
    Arrange arrange_;
};

int heightAt(const QWidget* widget, int width) {
    const int forWidth = widget->heightForWidth(width);
    // A widget without height-for-width returns -1, so its size hint height is used instead.
    return forWidth >= 0 ? forWidth : widget->sizeHint().height();
}

} // namespace

// The form's full-width button: "Masuk", or, while an attempt runs, disabled with a small
// spinner before "Masuk...".
class LoginSubmitButton : public AccentButton {
public:
    LoginSubmitButton() : AccentButton(QStringLiteral("Masuk")) { setFixedHeight(34); }

    bool busy() const { return busy_; }
    void setBusy(bool busy) {
        // A repeated value returns at once, so render can call this on every change without making
        // a second spinner.
        if (busy == busy_) {
            return;
        }
        busy_ = busy;
        setText(busy ? QStringLiteral("Masuk...") : QStringLiteral("Masuk"));
        setEnabled(!busy);
        // The spinner exists only while it turns.
        if (busy) {
            spinner_ = new Spinner(spinnerRadius, this);
            spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
            placeSpinner();
            spinner_->show();
        } else {
            // The QPointer clears itself when the spinner goes, so placeSpinner then finds nothing
            // to place.
            delete spinner_;
        }
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        AccentButton::resizeEvent(event);
        placeSpinner();
    }

    void paintEvent(QPaintEvent* event) override {
        // While busy, the button is painted here instead: color() at 45% opacity, with the text
        // starting to the right of the spinner.
        if (!busy_) {
            AccentButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color(), 0.45));
        painter.drawRoundedRect(area, 6, 6);
        painter.setFont(font());
        painter.setPen(QColor(255, 255, 255, 200));
        painter.drawText(QRectF(textLeft(), area.top(), area.right() - textLeft(), area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    // The spinner and the text form one group centred in the button.
    int groupLeft() const {
        // For a button 390 wide and a text 60 wide, the group is 14 + 7 + 60 = 81, its left edge
        // is 154, and the text starts at 175.
        const int group = spinnerSide + gap + fontMetrics().horizontalAdvance(text());
        return (width() - group) / 2;
    }
    int textLeft() const { return groupLeft() + spinnerSide + gap; }

    void placeSpinner() {
        if (spinner_) {
            spinner_->setGeometry(groupLeft(), (height() - spinnerSide) / 2, spinnerSide,
                                  spinnerSide);
        }
    }

    static constexpr qreal spinnerRadius = 7;
    static constexpr int spinnerSide = 14;
    static constexpr int gap = 7;
    QPointer<Spinner> spinner_;
    bool busy_ = false;
};

// ---- MacosLoginState

MacosLoginState::MacosLoginState(ApiService& api, SessionService& sessionService,
                                 LoggedIn onLoggedIn, QObject* parent)
    : QObject(parent), api_(api), sessionService_(sessionService),
      onLoggedIn_(std::move(onLoggedIn)) {}

void MacosLoginState::toggleObscurePassword() {
    obscurePassword_ = !obscurePassword_;
    emit changed();
}

void MacosLoginState::setErrorText(std::optional<QString> message) {
    errorText_ = std::move(message);
    emit changed();
}

QCoro::Task<void> MacosLoginState::submit() {
    if (busy_) {
        // The running attempt decides; a second one would write the same store keys at the
        // same time.
        co_return;
    }
    const QString email = emailText_.trimmed();
    // The email is trimmed before sending, the password is not, and either being empty stops the
    // attempt with a message.
    const QString password = passwordText_; // sent as typed, blanks included
    if (email.isEmpty() || password.isEmpty()) {
        errorText_ = emptyFieldsMessage;
        emit changed();
        co_return;
    }
    // Busy is set and the error cleared before the first suspension, so render shows the busy
    // button and a second submit returns early.
    busy_ = true;
    errorText_.reset();
    emit changed();

    // The screen may end while the attempt runs (the stored session switches the gate to the
    // shell): what the remaining steps need lives in this frame, and `self` tells whether
    // there is still a screen to update.
    QPointer<MacosLoginState> self(this);
    ApiService& api = api_;
    SessionService& sessions = sessionService_;
    const LoggedIn onLoggedIn = onLoggedIn_;
    std::optional<QString> failure;
    try {
        const SignInReply reply = co_await api.signIn(email, password);
        if (!isServedRole(reply.user.role)) {
            // Refused: the tokens of the reply are dropped, nothing is stored.
            failure = refusedRoleMessage;
        } else {
            co_await sessions.save(reply.lifetimeSeconds, reply.refreshToken, reply.accessToken,
                                   reply.user);
            // The callback gets the session as the store returns it. If load yields nothing, the
            // callback is not called, no failure is set, and the screen only leaves the busy
            // state.
            const std::optional<AppSession> stored = co_await sessions.load();
            if (stored && onLoggedIn) {
                onLoggedIn(*stored);
            }
        }
    } catch (...) {
        // An exception from sign-in, save or load becomes the error text, prefixed through
        // failureMessage.
        failure = failureMessage(std::current_exception(), QStringLiteral("Login gagal: "));
    }
    // After the callback has replaced the screen, self is null and no member is touched.
    if (!self) {
        co_return;
    }
    // On success the error cleared at the start stays cleared.
    if (failure) {
        errorText_ = failure;
    }
    busy_ = false;
    emit changed();
}

// ---- MacosLogin

MacosLogin::MacosLogin(ApiService& api, SessionService& sessionService, LoggedIn onLoggedIn,
                       QWidget* parent)
    : QWidget(parent),
      state_(new MacosLoginState(api, sessionService, std::move(onLoggedIn), this)) {
    setAccessibleName(QStringLiteral("Login"));

    // The column starts without a parent; LoginContent takes it.
    column_ = new QWidget();
    arrangement_ = new QBoxLayout(QBoxLayout::LeftToRight, column_);
    arrangement_->setContentsMargins(0, 0, 0, 0);
    // Both heroes are built; applyLayout shows only one of them.
    compactHero_ = new LoginHero(true);
    fullHero_ = new LoginHero(false);
    arrangement_->addWidget(compactHero_);
    arrangement_->addWidget(fullHero_);
    arrangement_->addWidget(buildForm());

    // The two lambdas capture this. The content is owned through the scroll area inside this
    // widget, so it ends with the screen.
    auto* content = new LoginContent(
        column_, [this](int available) { return columnHeight(available); },
        [this](int available) { applyLayout(available); });
    scroll_ = new QScrollArea();
    // The fields and buttons are the screen's Tab stops; the area scrolls to them.
    scroll_->setFocusPolicy(Qt::ClickFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the scroll area fit the content to the viewport width and, through
    // height-for-width, to its height.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidget(content);
    // The canvas painted by the screen shows through.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    // render follows every change. Edits in the fields feed the state, and Return in either field
    // or a click on the button submits.
    connect(state_, &MacosLoginState::changed, this, &MacosLogin::render);
    connect(email_, &QLineEdit::textChanged, state_, &MacosLoginState::setEmailText);
    connect(password_, &QLineEdit::textChanged, state_, &MacosLoginState::setPasswordText);
    connect(email_, &QLineEdit::returnPressed, this, &MacosLogin::submit);
    connect(password_, &QLineEdit::returnPressed, this, &MacosLogin::submit);
    connect(button_, &QPushButton::clicked, this, &MacosLogin::submit);

    // The first arrangement uses the current width; render then shows the starting state, with the
    // notice hidden.
    applyLayout(LoginContent::availableWidth(width()));
    render();
}

MacosLogin::~MacosLogin() = default;

QWidget* MacosLogin::buildForm() {
    auto* form = new QWidget();
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(new TitleLabel(QStringLiteral("Login"), 26));
    layout->addSpacing(4);
    auto* subtitle = new ElidedLabel(QStringLiteral("Gunakan akun Kestrel yang telah aktif."),
                                     uiFont(13), 0, textSecondary);
    layout->addWidget(subtitle);
    layout->addSpacing(20);

    auto* email = new LoginField(Icon::envelope, QStringLiteral("nama@contoh.id"));
    email->setAccessibleName(QStringLiteral("Email"));
    email_ = email;
    layout->addWidget(new FieldLabel(QStringLiteral("Email"), email_));
    layout->addSpacing(14);

    auto* password = new LoginField(Icon::padlock, QStringLiteral("Password"));
    password->setAccessibleName(QStringLiteral("Password"));
    password->setStyle(new BulletPasswordStyle());
    // setStyle does not take ownership of the style, so parenting it to the field deletes it
    // together with the field.
    password->style()->setParent(password);
    toggle_ = new IconButton(Icon::eye, QStringLiteral("Tampilkan password"),
                             [this] { state_->toggleObscurePassword(); });
    toggle_->setSizes(22, 16);
    password->setTrailing(toggle_);
    password_ = password;
    layout->addWidget(new FieldLabel(QStringLiteral("Password"), password_));
    layout->addSpacing(16);

    noticeRow_ = new QWidget();
    auto* noticeLayout = new QVBoxLayout(noticeRow_);
    // The 14 below the notice belongs to the row, so that gap disappears when the row is hidden.
    noticeLayout->setContentsMargins(0, 0, 0, 14);
    notice_ = new InlineNotice(QString(), true);
    noticeLayout->addWidget(notice_);
    layout->addWidget(noticeRow_);

    button_ = new LoginSubmitButton();
    layout->addWidget(button_);
    layout->addSpacing(10);

    auto* hint =
        new TextLabel(QStringLiteral("Tekan Return untuk masuk"), uiFont(11), textSecondary);
    hint->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hint);

    // Tab runs email, password, eye, button; the scroll area takes focus only on a click.
    QWidget::setTabOrder(email_, password_);
    QWidget::setTabOrder(password_, toggle_);
    QWidget::setTabOrder(toggle_, button_);

    // The card wraps the form with 24 on every side, and it is the part applyLayout sizes and
    // aligns.
    card_ = new SolidCard(form, QMargins(24, 24, 24, 24));
    return card_;
}

QPushButton* MacosLogin::submitButton() const {
    return button_;
}

void MacosLogin::setErrorText(const QString& message) {
    state_->setErrorText(message);
}

void MacosLogin::submit() {
    // This starts the attempt and returns at once; the screen follows its progress only through
    // changed.
    state_->submit();
}

void MacosLogin::applyLayout(int availableWidth) {
    const bool narrow = availableWidth < narrowBelow;
    // The screen is rearranged only on the first call or when the width crosses narrowBelow.
    if (arranged_ && narrow == narrow_) {
        return;
    }
    arranged_ = true;
    narrow_ = narrow;
    compactHero_->setVisible(narrow);
    fullHero_->setVisible(!narrow);
    if (narrow) {
        arrangement_->setDirection(QBoxLayout::TopToBottom);
        arrangement_->setSpacing(narrowSpacing);
        // The full hero is hidden in the narrow arrangement, and its stretch is reset so it takes
        // no share of the space.
        arrangement_->setStretchFactor(fullHero_, 0);
        arrangement_->setAlignment(card_, Qt::Alignment());
        // In the narrow arrangement the card spans the column; in the wide one it is fixed at
        // formCardWidth.
        card_->setMinimumWidth(0);
        card_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        arrangement_->setDirection(QBoxLayout::LeftToRight);
        arrangement_->setSpacing(wideSpacing);
        arrangement_->setStretchFactor(fullHero_, 1);
        arrangement_->setAlignment(fullHero_, Qt::AlignVCenter);
        arrangement_->setAlignment(card_, Qt::AlignVCenter);
        card_->setFixedWidth(formCardWidth());
    }
}

int MacosLogin::columnHeight(int availableWidth) const {
    if (availableWidth < narrowBelow) {
        // The hero is stacked over the card with 28 between them, both at the full available
        // width.
        return heightAt(compactHero_, availableWidth) + narrowSpacing +
               heightAt(card_, availableWidth);
    }
    const int cardWidth = formCardWidth();
    // The row is as tall as its taller part; the hero gets what remains after the spacing of 56
    // and the card.
    return std::max(heightAt(fullHero_, availableWidth - wideSpacing - cardWidth),
                    heightAt(card_, cardWidth));
}

int MacosLogin::formCardWidth() {
    // The card's own room for its shadow is not part of the form's width.
    const QMargins shadow = SolidCard::shadowMargins();
    // With shadow margins of 12 left and right, the card is 414 wide while the form inside stays
    // 390.
    return formWidth + shadow.left() + shadow.right();
}

void MacosLogin::render() {
    const MacosLoginState& state = *state_;
    // The texts are compared first because setText on the field's own text would move the cursor
    // to the end and clear undo.
    if (email_->text() != state.emailText()) {
        email_->setText(state.emailText());
    }
    if (password_->text() != state.passwordText()) {
        password_->setText(state.passwordText());
    }
    password_->setEchoMode(state.obscurePassword() ? QLineEdit::Password : QLineEdit::Normal);
    toggle_->setIcon(state.obscurePassword() ? Icon::eye : Icon::eyeSlash);
    const QString toggleName = state.obscurePassword() ? QStringLiteral("Tampilkan password")
                                                       : QStringLiteral("Sembunyikan password");
    toggle_->setAccessibleName(toggleName);
    toggle_->setToolTip(toggleName);

    const QString error = state.errorText().value_or(QString());
    // An error counts as new only when the row was hidden or the message differs, so a re-render
    // with the same error, such as when busy ends, raises no second alert.
    const bool newError =
        !error.isEmpty() && (noticeRow_->isHidden() || notice_->message() != error);
    notice_->setMessage(error);
    // The row shows whenever an error is set, and it is hidden when the optional is empty.
    noticeRow_->setVisible(state.errorText().has_value());
    if (newError && isVisible()) {
        QAccessibleEvent alert(notice_, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    button_->setBusy(state.busy());
}

void MacosLogin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scroll area and content do not fill their background, so this canvas shows through them.
    painter.fillRect(rect(), canvas(this));
}

void MacosLogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show moves the focus to the email field; later shows leave the focus where it
    // is.
    if (!focusedOnce_) {
        focusedOnce_ = true;
        // After the first frame, so that the field can take the focus in a shown window.
        QTimer::singleShot(0, this, [this] { email_->setFocus(Qt::OtherFocusReason); });
    }
}
