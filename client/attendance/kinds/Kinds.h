#pragma once
// The readers and converters of the nine terminal kinds. A reader takes the
// name proposed for the read data and leaves in it the file that holds the
// data; a converter writes transaction lines from a maker's file into the
// destination (and may name another file for the caller to process).

#include "client/attendance/ReadContext.h"

namespace prismara {

bool ReadAcroprint(ReadContext& ctx, QString& FileName);
bool ReadIdti(ReadContext& ctx, QString& FileName);
bool ReadSuprema(ReadContext& ctx, QString& FileName);
bool ReadDuoPass(ReadContext& ctx, QString& FileName);
bool ReadHandPunch(ReadContext& ctx, QString& FileName);
bool ReadIGuard(ReadContext& ctx, QString& FileName);
bool ReadVp(ReadContext& ctx, QString& FileName);
bool ReadZkem(ReadContext& ctx, QString& FileName);
bool ReadAmano(ReadContext& ctx, QString& FileName);

bool ConvertAcroprint(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertIdti(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertSuprema(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertDuoPass(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertHandPunch(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertIGuard(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertVp(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertZkem(ReadContext& ctx, QString& FileName, const QString& SourceFile);
bool ConvertAmano(ReadContext& ctx, QString& FileName, const QString& SourceFile);

// False for a kind whose maker's library this platform does not have
// (asks the kind's factory once).
bool ReaderKindAvailable(quint8 kind, const terminals::VendorBackends& vendors);
// "<kind> terminals are not available on this platform", in the interface's language.
QString KindNotAvailableText(quint8 kind);

// The line a VP-II S event becomes: yyyymmdd;hhmmss;000000000000<ID>;00.
// `secondParity` is the computer clock's second modulo 2.
QString VpEventLine(const QByteArray& event, int secondParity);

} // namespace prismara
