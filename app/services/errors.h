#pragma once

#include <QString>

#include <exception>
#include <string>

// Failures travel as exceptions to the screen that started the action, which turns them into
// an Indonesian message in place. Every failure of the product's own making derives from
// this class and carries a description that can be shown after a fixed prefix.
class KestrelError : public std::exception {
public:
    explicit KestrelError(QString message) : message_(std::move(message)) {
        what_ = message_.toStdString();
    }
    const char* what() const noexcept override { return what_.c_str(); }
    const QString& message() const { return message_; }
    // The text shown after a prefix such as "Login gagal: ".
    virtual QString description() const { return message_; }

private:
    QString message_;
    std::string what_;
};

// An argument outside what an operation accepts (a session key that is not lower-case ASCII).
class InvalidArgumentError : public KestrelError {
public:
    InvalidArgumentError(QString name, QString invalidValue, QString message)
        : KestrelError(std::move(message)), name_(std::move(name)),
          invalidValue_(std::move(invalidValue)) {}
    const QString& name() const { return name_; }
    const QString& invalidValue() const { return invalidValue_; }

private:
    QString name_;
    QString invalidValue_;
};

// A file could not be written or restricted; names the file.
class FileSystemError : public KestrelError {
public:
    FileSystemError(QString message, QString path)
        : KestrelError(std::move(message)), path_(std::move(path)) {}
    const QString& path() const { return path_; }

private:
    QString path_;
};

// Data that does not have the expected shape (a renewal reply without "data").
class FormatError : public KestrelError {
public:
    using KestrelError::KestrelError;
};

// A value of the wrong JSON kind where no default applies ("id": "12" for a user).
class TypeError : public KestrelError {
public:
    using KestrelError::KestrelError;
};

// The description of any failure, for messages such as "Login gagal: " + description.
inline QString describeFailure(const std::exception& error) {
    if (const auto* own = dynamic_cast<const KestrelError*>(&error)) {
        return own->description();
    }
    return QString::fromUtf8(error.what());
}
