#pragma once
// Surroundings of the data-sheet screens: the chart screen's (main window, menu, program
// folder with the English texts), the archive's screens registered as the program registers
// them, sheets seeded into the archive, and the installer's typing into a box.
#include "charts/AmbienteSchermo.h"

#include "acquisitions/ArchivioDati.h"
#include "catalog/Database.h"
#include "catalog/Supporto.h"
#include "platform/forms/Pointer.h"
#include "screens/acquisitions/Memorf.h"
#include "screens/acquisitions/MemorfOFF.h"
#include "screens/acquisitions/Preparazione.h"
#include "shell/Testi.h"

#include "shell/File.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace provearchivio {

class AmbienteSchede : public charttests::AmbienteSchermo
{
protected:
    void SetUp() override
    {
        AmbienteSchermo::SetUp();
        screens::PreparoArchivioAcquisizioni();
    }
    void TearDown() override
    {
        acquisitions::ChiudoArchivioAcquisizioni();
        AmbienteSchermo::TearDown();
    }

    QString archivio() const { return programma.file(QStringLiteral("ARCHIVI/ARCHDATI.MDB")); }
    QString dati(const QString &relativo) const { return programma.file(QStringLiteral("ARCHIVI/DIR_DATI/") + relativo); }

    // Rows stored as the tool would hold them (brand and model padded to 50).
    void Semino(std::initializer_list<std::array<const char *, 3>> schede, const char *note = "")
    {
        ASSERT_TRUE(acquisitions::AproArchivioAcquisizioni(shell::stato().PercorsoApp, QStringLiteral("ARCHDATI.MDB")));
        for (const auto &s : schede) {
            acquisitions::SchedaArchivio r;
            r.testi[acquisitions::MARCA] = acquisitions::Riempio(QString::fromLatin1(s[0]), 50);
            r.testi[acquisitions::MODELLO] = acquisitions::Riempio(QString::fromLatin1(s[1]), 50);
            r.testi[acquisitions::NOTE] = QString::fromLatin1(note);
            r.testi[acquisitions::FILE] = QString::fromLatin1(s[2]);
            ASSERT_TRUE(acquisitions::ScrivoScheda(r).ok);
        }
        acquisitions::ChiudoArchivioAcquisizioni();
    }
    // A query on the archive: through the screen's connection while a screen holds it.
    std::vector<QVariantList> Interrogo(const QString &sql) const
    {
        if (!acquisitions::ArchivioAperto())
            return testcatalog::Interrogo(archivio(), sql);
        std::vector<QVariantList> righe;
        QSqlQuery q(catalog::Connessione(QString::fromLatin1(acquisitions::ConnessioneArchivio)));
        if (!q.exec(sql))
            return righe;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            righe.push_back(r);
        }
        return righe;
    }
    // The rows as (brand trimmed, model trimmed, identifier), in the order stored.
    QStringList Righe() const
    {
        QStringList righe;
        for (const QVariantList &r : Interrogo(QStringLiteral("SELECT rtrim(MARCA), rtrim(MODELLO), FILE FROM DATI ORDER BY rowid")))
            righe << r[0].toString() + u'/' + r[1].toString() + u'/' + r[2].toString();
        return righe;
    }
    QVariantList Riga(const QString &file) const
    {
        const auto r = Interrogo(QStringLiteral("SELECT * FROM DATI WHERE FILE = '%1'").arg(file));
        return r.empty() ? QVariantList() : r[0];
    }
    void FileDati(const QString &relativo, const QByteArray &contenuto) const
    {
        QDir().mkpath(QFileInfo(dati(relativo)).path());
        QFile f(dati(relativo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    QString FileMemor() const
    {
        return shell::LeggoProfilo(shell::PercorsoProgramma(QStringLiteral("VARODEX93.INI")), QStringLiteral("MEMORIZZAZIONE"),
                                   QStringLiteral("FileMemor"), QStringLiteral("<none>"));
    }

    // The installer enters the box, types and leaves it.
    static void Digito(screens::VideataScheda &s, int box, const QString &testo)
    {
        platform::TextBox &b = s.Inf_Scheda(box);
        b.GotFocus();
        b.selectAllText();
        QTest::keyClick(&b, Qt::Key_Backspace);
        QTest::keyClicks(&b, testo);
        b.LostFocus();
    }
    static QStringList Linee(const screens::VideataScheda &s)
    {
        QStringList l;
        for (int i = 0; i < s.ElencoEsi.ListCount(); ++i)
            l << s.ElencoEsi.List(i).simplified();
        return l;
    }
    QString Testo(const char *sezione, const char *chiave) const
    {
        return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
    }
};

} // namespace provearchivio
