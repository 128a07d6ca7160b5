#pragma once

#include "services/session_service.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class IconButton;
class InlineNotice;
class LoginHero;
class QBoxLayout;
class QLineEdit;
class LoginSubmitButton;
class QPushButton;
class QScrollArea;
class SolidCard;

// What the sign-in screen keeps while it is shown: the two field texts, whether an attempt is
// running, whether the password is hidden and the message under the fields. `submit` runs one
// sign-in attempt: it asks the server, reads the reply, refuses the roles this client does
// not serve, stores the session and hands it on. Every change of a field that the screen
// shows is followed by `changed`.
class MacosLoginState : public QObject {
    Q_OBJECT
public:
    using LoggedIn = std::function<void(const AppSession&)>;

    MacosLoginState(ApiService& api, SessionService& sessionService, LoggedIn onLoggedIn,
                    QObject* parent = nullptr);

    const QString& emailText() const { return emailText_; }
    const QString& passwordText() const { return passwordText_; }
    // The field texts as typed; they do not re-render (the fields show them already).
    void setEmailText(const QString& text) { emailText_ = text; }
    void setPasswordText(const QString& text) { passwordText_ = text; }

    bool busy() const { return busy_; }
    bool obscurePassword() const { return obscurePassword_; }
    void toggleObscurePassword();
    const std::optional<QString>& errorText() const { return errorText_; }
    void setErrorText(std::optional<QString> message);

    // One sign-in attempt. While one runs, another call returns at once without doing
    // anything, so two attempts never write the session store at the same time.
    QCoro::Task<void> submit();

signals:
    void changed();

private:
    ApiService& api_;
    SessionService& sessionService_;
    LoggedIn onLoggedIn_;
    QString emailText_;
    QString passwordText_;
    bool busy_ = false;
    bool obscurePassword_ = true;
    std::optional<QString> errorText_;
};

// The sign-in screen shown while nobody is signed in: the hero beside the form on wide
// windows, above it on narrow ones, centred and scrolling vertically on the canvas.
class MacosLogin : public QWidget {
    Q_OBJECT
public:
    using LoggedIn = MacosLoginState::LoggedIn;

    MacosLogin(ApiService& api, SessionService& sessionService, LoggedIn onLoggedIn,
               QWidget* parent = nullptr);
    ~MacosLogin() override;

    // Shows a message under the fields as if an attempt had failed (the gate uses it when the
    // stored session could not be restored).
    void setErrorText(const QString& message);

    MacosLoginState& state() const { return *state_; }
    // Starts an attempt, as the button and Return in either field do.
    void submit();

    // Below this width available to the content, the hero stands above the form.
    static constexpr int narrowBelow = 760;
    bool narrowLayout() const { return narrow_; }

    // The hero in the form the layout shows now (compact on narrow windows).
    LoginHero* hero() const { return narrow_ ? compactHero_ : fullHero_; }
    SolidCard* formCard() const { return card_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    IconButton* passwordToggle() const { return toggle_; }
    QPushButton* submitButton() const;
    // The error under the fields; hidden while there is none.
    InlineNotice* errorNotice() const { return notice_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    // Arranges hero and form for the width available to the content.
    void applyLayout(int availableWidth);
    // The height of the column at a width, in the arrangement for that width.
    int columnHeight(int availableWidth) const;
    static int formCardWidth();
    void render();

    MacosLoginState* state_;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QBoxLayout* arrangement_ = nullptr;
    LoginHero* compactHero_ = nullptr;
    LoginHero* fullHero_ = nullptr;
    SolidCard* card_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    IconButton* toggle_ = nullptr;
    LoginSubmitButton* button_ = nullptr;
    InlineNotice* notice_ = nullptr;
    QWidget* noticeRow_ = nullptr;
    bool narrow_ = false;
    bool arranged_ = false;
    bool focusedOnce_ = false;
};
