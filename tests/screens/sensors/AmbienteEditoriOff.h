#pragma once
// Surroundings of the offline editors' tests: the KPW edition offline, a folder of the
// calibration archive for the sets the tests make, the file dialog answered by the test (the
// set to open, the name to save under) and counted, the message box answered from a list and
// keeping what it showed, and the editors opened by the test deleted at the end.
#include "AmbienteSensori.h"

#include "ecu/images/ImmagineS19.h"
#include "files/FileTaratura.h"
#include "files/SceltaOffline.h"
#include "files/StatoFile.h"
#include "screens/VideataOffline.h"
#include "files/Prove.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <vector>

namespace provasensori {

class AmbienteEditoriOff : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        Edizione(QStringLiteral("93 KPW"));
        shell::stato().ModoOffline = true;
        files::stato().reset();
        QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU")));
        set = Set(QStringLiteral("SET"));
        files::prove::ImpostoSceltaFile([this](bool salva, const QString &) {
            ++dialoghi;
            return salva ? salvaCome : apro;
        });
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
        });
        apro = set.Immagine();
    }
    void TearDown() override
    {
        for (const QPointer<screens::VideataOffline> &e : aperti)
            delete e.data();
        files::prove::ImpostoSceltaFile({});
        AmbienteSensori::TearDown();
    }
    files::FileTaratura Set(const QString &nome) const
    {
        return files::FileTaratura{cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU/%1.F93").arg(nome))};
    }
    // A set from the working files with the records given, its image made from them.
    void CreoSetDa(const files::FileTaratura &s, std::initializer_list<std::pair<int, double>> record)
    {
        QFile::remove(s.Parametri());
        QFile::copy(Parametri(), s.Parametri());
        QFile::copy(cartella.file(QStringLiteral("MAPPA.TMP")), s.Mappe());
        for (auto [n, v] : record)
            ScrivoRecord(s.Parametri(), n, v);
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(s.Parametri(), files::Base(s.Immagine())), 0);
    }
    static QByteArray R(const files::FileTaratura &s, int n) { return LeggoRecord(s.Parametri(), n); }
    // The records of the set's rebuilt image, read back through a parameter file of its own.
    QByteArray RecordImmagine(const files::FileTaratura &s, int n) const
    {
        const QString letto = cartella.file(QStringLiteral("LETTO.M93"));
        QFile::remove(letto);
        if (!ecu::images::ConvertoS19InImmagine(s.Immagine(), letto))
            return "no image";
        return LeggoRecord(letto, n);
    }
    static void Scrivo(platform::TextBox &casella, int valore)
    {
        casella.setText(QString::number(valore));
        casella.LostFocus();
    }
    // An editor with FILE pressed; leaving unloads it, the test deletes what is left.
    template <class E>
    E *Apro()
    {
        auto *e = new E;
        aperti.push_back(e);
        e->TastoFileClick();
        return e;
    }
    // An editor shown and active, w x h pixels (the focus and the keys reach its controls): it
    // presses FILE itself.
    template <class E>
    E *AproMostrato(int w, int h)
    {
        auto *e = new E;
        aperti.push_back(e);
        e->resize(w, h);
        e->show();
        QApplication::setActiveWindow(e);
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        QCoreApplication::processEvents();
        return e;
    }

    files::FileTaratura set;
    QString apro, salvaCome;
    QStringList messaggi;
    QList<int> risposte;
    int dialoghi = 0;
    std::vector<QPointer<screens::VideataOffline>> aperti;
};

} // namespace provasensori
