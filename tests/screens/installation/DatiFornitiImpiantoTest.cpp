// What the installation screen takes from the delivered files: the injector rows of the
// delivered catalogues fit the fields they fill, and the RPM-signal list reads as the RPM-signal
// screen's in both languages.
#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "ecu/Parametri.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace datifornitiimpiantotest {

namespace {

// The coefficient columns in the order of the installation's injector fields 0..21.
const char *const Colonne[] = {
    "AlphaInjG", "QInjG", "DTonVbat_m1", "DTonVbat_q1", "DTonVbat_m2", "DTonVBat_q2", "DTonVbat_s", "DTonP1_m1",
    "DTonP1_q1", "DTonP1_m2", "DTOnP1_q2", "DTonP1_s", "VMantInj", "SUVbat_m1", "SUVbat_q1", "SpeedUpMax",
    "DeltaP_Ref_SU", "M_SpeedUpDeltaP", "SpeedUpFreddo", "NInjSUIncreased", "DelayGasInjection", "Phi"};

// Every injector row of every delivered catalogue: each coefficient within the limits of the
// field it fills (in the field's own unit: a catalogue injector never makes the installation's
// check refuse its values).
TEST(CatalogoFornitoIniettori, EveryCoefficientLiesWithinTheLimitsOfItsField)
{
    ecu::Parametri limiti;
    ecu::ImpostoLimiti(limiti, true);
    const QString cartella = QStringLiteral(CARTELLA_SENSORI_FORNITI);
    const QStringList file = QDir(cartella).entryList({QStringLiteral("SENSORI*.MDB")}, QDir::Files);
    ASSERT_FALSE(file.isEmpty());
    QStringList colonne;
    for (const char *c : Colonne)
        colonne << QLatin1String(c);
    for (const QString &nome : file) {
        // Encrypted with the default catalogue password of the settings.
        const QString password = catalog::PasswordPredefinita(QString::fromLatin1(catalog::ChiavePassword));
        QSqlDatabase db = catalog::AproConnessione(QStringLiteral("fornito_iniettori"), cartella + u'/' + nome, true, password);
        ASSERT_TRUE(db.isOpen()) << nome.toStdString();
        int righe = 0;
        for (const char *tabella : {"INIETTORI_LPG", "INIETTORI_CNG"}) {
            QSqlQuery q(QStringLiteral("SELECT NOME, %1 FROM %2").arg(colonne.join(u','), QLatin1String(tabella)), db);
            while (q.next()) {
                ++righe;
                for (int i = 0; i < int(colonne.size()); ++i) {
                    const ecu::ParametroCentralina &campo = limiti.ParametriIniettore[std::size_t(i)];
                    if (!(campo.Minimo < campo.Massimo))
                        continue;
                    const double v = q.value(i + 1).toDouble();
                    EXPECT_TRUE(v >= campo.Minimo && v <= campo.Massimo)
                        << nome.toStdString() << ' ' << tabella << ' ' << q.value(0).toString().toStdString() << ' '
                        << Colonne[i] << " = " << v << ", allowed " << campo.Minimo << ".." << campo.Massimo;
                }
            }
        }
        EXPECT_GT(righe, 0) << nome.toStdString();
        db = QSqlDatabase();
        catalog::ChiudoDatabase(QStringLiteral("fornito_iniettori"));
    }
}

// The value a list item stands for has one text: the installation's RPM-signal list item v
// reads as the RPM-signal screen's source option v.
TEST(TestiFornitiImpianto, RpmSignalList_EachValueReadsAsTheRpmScreensOption_InBothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        QFile testi(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
        ASSERT_TRUE(testi.open(QIODevice::ReadOnly)) << lingua;
        QMap<QString, QString> impianto, giri;
        QString sezione;
        for (const QByteArray &grezza : testi.readAll().split('\n')) {
            const QString riga = QString::fromUtf8(grezza).trimmed();
            if (riga.startsWith(u'[')) {
                sezione = riga;
                continue;
            }
            const qsizetype uguale = riga.indexOf(u'=');
            if (uguale < 0)
                continue;
            if (sezione == QLatin1String("[T_Impianto]"))
                impianto[riga.left(uguale)] = riga.mid(uguale + 1);
            else if (sezione == QLatin1String("[T_Giri]"))
                giri[riga.left(uguale)] = riga.mid(uguale + 1);
        }
        for (int v = 0; v < 3; ++v) {
            const QString lista = impianto.value(QStringLiteral("GIRI.%1").arg(v));
            EXPECT_FALSE(lista.isEmpty()) << lingua << " GIRI." << v;
            EXPECT_EQ(lista, giri.value(QStringLiteral("ABILSENSGIRI.%1").arg(v))) << lingua << " value " << v;
        }
    }
}

} // namespace

} // namespace datifornitiimpiantotest
