#include "support/test_support.h"

#include <QCoreApplication>

void deliverPostedEvents() {
    // Delivering one event may post another (an announcement's listener answering it): go on
    // until the queue holds nothing new, within a bound.
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
    }
}
