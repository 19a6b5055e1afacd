#pragma once
// The two ways a save of the working files or of a calibration set is refused, as the tests
// of every screen that saves lay them: the map file not whole (a record changed on disk
// behind its line 1), and a file whose folder takes nothing (the place of its working copy
// taken by a folder that cannot be removed, since the superuser the tests may run as passes
// any permission). The screen's message names the file and the reason, and the file stays
// as it was.
#include "ecu/FileLavoro.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QDir>
#include <QFile>

namespace provasalvataggio {

enum class Guasto { MappaNonIntera, CartellaBloccata };

struct CasoGuasto
{
    const char *nome;
    Guasto guasto;
};

inline constexpr CasoGuasto Guasti[] = {
    {"the map file not whole", Guasto::MappaNonIntera},
    {"a folder that takes no file", Guasto::CartellaBloccata},
};

// The fault laid on a file (a map file for MappaNonIntera) for as long as the object lives;
// the file as it stood before, and its folder, given back when it goes.
class GuastoSuFile
{
public:
    GuastoSuFile(Guasto guasto, const QString &file) : guasto_(guasto), file_(file)
    {
        QFile f(file_);
        if (f.open(QIODevice::ReadOnly))
            contenuto_ = f.readAll();
        if (guasto_ == Guasto::MappaNonIntera) {
            // Line 40, an axis breakpoint the checksum counts: another value, line 1 as it is.
            ecu::FileRecord mappe(file_);
            mappe.ScrivoValore(40, mappe.Valore(40).value_or(0) == 1 ? 2 : 1);
            return;
        }
        QDir().mkpath(file_ + QStringLiteral(".SAV"));
        QFile dentro(file_ + QStringLiteral(".SAV/x"));
        if (dentro.open(QIODevice::WriteOnly))
            dentro.write("x");
    }
    ~GuastoSuFile()
    {
        QDir(file_ + QStringLiteral(".SAV")).removeRecursively();
        QFile f(file_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(contenuto_);
    }
    GuastoSuFile(const GuastoSuFile &) = delete;
    GuastoSuFile &operator=(const GuastoSuFile &) = delete;

private:
    Guasto guasto_;
    QString file_;
    QByteArray contenuto_;
};

// The start of the reason a message must hold: the file named, then why.
inline QString Motivo(Guasto guasto, const QString &file)
{
    const QString testo = shell::TestoSegnalazioni(guasto == Guasto::MappaNonIntera ? "MAPPA_NON_INTERA" : "FILE_NON_SCRITTO");
    return testo.left(testo.indexOf(QLatin1String("%2"))).arg(testsupport::PercorsoMostrato(file));
}

} // namespace provasalvataggio
