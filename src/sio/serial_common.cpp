/*
 * Maps the settings file's baud codes to their rates in bits per second.
 */
#include "sio/serial.h"

namespace sio {

int BaudRateOfCode(int baudCode) {
    switch (baudCode) {
        case kBaud1200:
            return 1200;
        case kBaud2400:
            return 2400;
        case kBaud4800:
            return 4800;
        case kBaud9600:
            return 9600;
        // Codes such as 1 or 6 give 0, the unknown-code result.
        default:
            return 0;
    }
}

}  // namespace sio
