#pragma once
// Surroundings of the diagnostics tests: a fresh program folder with its SENSORI folder, the
// edition, the link state with an identified ECU that declares diagnostics, and the
// diagnostics state reset before and after each case. Fixture databases are written through
// the schema list with rows made by the helpers below.
#include "Ambiente.h"             // the link tests' simulated line, and QString in failures
#include "support/TempFolder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace provadiagnostica {

// Column -> SQL literal ("12", "'22,6'", "NULL").
using Colonne = std::map<QString, QString>;

// A complete row of CODICI_DIAGNOSTICA for the code: every column holds a value of its own,
// apart from the built-in ones, so a test sees what was read; the given columns replace them.
QString RigaCodice(const QString &codice, const Colonne &colonne = {});
// A complete row of PARAMETRI_AGGIUNTIVI for parameter n, the same way.
QString RigaAggiuntivo(int n, const Colonne &colonne = {});

// A file in the diagnostic-text format of the keys given as "SECTION/KEY" -> value.
QByteArray TestoD93(const std::map<QString, QString> &chiavi);

class Ambiente : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The edition text ("93 KPW", "TKR"...); the database file name follows from it.
    void edizione(const QString &testo);
    // The diagnostics database of the edition, made from the schema list and these rows,
    // encrypted with the password of the settings as the delivered ones are.
    void database(const QStringList &righe);
    QString fileDatabase() const;
    static QString password();

    testsupport::TempFolder programma;
};

// Every message Qt logs while it lives.
class MessaggiRegistrati
{
public:
    MessaggiRegistrati();
    ~MessaggiRegistrati();
    QStringList testi() const;
};

} // namespace provadiagnostica
