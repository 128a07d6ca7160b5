#pragma once

#include "models/json_value.h"

#include <QByteArray>
#include <QString>

class QThreadPool;

#include <optional>

// Files of the user's own that Kestrel keeps below its application data folder (the session,
// what a mentor has seen, drafts): they hold something of a person, so they live in folders
// only their owner can enter and are read and written with the same care everywhere.
//
// Reading opens without following a link and without waiting on a FIFO, and checks on the
// opened file that it is a plain file of this user no larger than the reader's cap; anything
// else reads as no file, with one log line. Writing goes to a new owner-only temporary file
// beside the target (its permission set on the open file), flushed to disk and renamed over
// the target, so a file holds either the old or the new bytes in full. Failures of the disk
// throw FileSystemError with `failureText` as the message.

// The bytes of the file at `path`; none when there is none or when what lies there is not a
// plain file of this user of at most `maximumBytes`.
std::optional<QByteArray> readPrivateFile(const QString& path, qint64 maximumBytes,
                                          const QString& failureText);

// Creates `folder` owner-only (its parents as the platform makes them) and tightens one found
// open to others; checked and changed through a descriptor of the folder, never a link.
void ensurePrivateFolder(const QString& folder, const QString& failureText);

// Replaces the file at `path` with `bytes` atomically, owner-only (600). The folder must exist.
void writePrivateFile(const QString& path, const QByteArray& bytes, const QString& failureText);

// For the small stores of an account (drafts, the feedback bank), whose loss costs only
// convenience: the array `member` of the JSON object in the file at `path`, read as
// readPrivateFile reads it. None when there is no readable file; a file without such an array
// is set aside (with `why` in the log) and reads as none too. Failures of the disk are logged.
std::optional<Json> readPrivateJsonList(const QString& path, qint64 maximumBytes,
                                        const char* member, const char* why,
                                        const QString& failureText);

// The JSON document in the file at `path`, read as readPrivateFile reads it (a discarded value
// when the bytes are not JSON). None when there is no readable file; failures of the disk are
// logged.
std::optional<Json> readPrivateJson(const QString& path, qint64 maximumBytes,
                                    const QString& failureText);

// Writes `bytes` as writePrivateFile does into `folder` (made owner-only first), or removes
// the file when `bytes` is empty. Failures of the disk throw FileSystemError.
void putPrivateFile(const QString& folder, const QString& path, const QByteArray& bytes,
                    const QString& failureText);
// The same, with failures of the disk logged, not thrown.
void storePrivateFile(const QString& folder, const QString& path, const QByteArray& bytes,
                      const QString& failureText);
// Removes the file at `path` if there is one; failures of the disk throw FileSystemError.
void removePrivateFile(const QString& path, const QString& failureText);

// Moves a damaged file out of the way (to "<path>.rusak", replacing an older one) so that the
// next write starts anew and the damaged bytes can still be looked at; says so in the log.
void setAsidePrivateFile(const QString& path, const char* why);

// The one thread that reads and writes these files, off the UI thread: a write never overtakes
// one asked for earlier, and a read sees every write asked for before it.
QThreadPool& privateFileQueue();
// Blocks until everything queued there has run, for a store that goes away with the process.
// (Waiting on one of its futures instead could run that task on the waiting thread, beside
// the queue's own, out of order.)
void waitForPrivateFiles();

// Kestrel's folder below the platform's application data folder, followed by `name`.
QString privateDataPath(const QString& name);
