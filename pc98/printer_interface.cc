/*
 * Turns port writes into bytes for the sink. Out latches the data byte and tracks port C, and In
 * answers from that same state, asking the sink for readiness afresh on a status read. The data
 * has to be written before the strobe rises, as Put sends whatever is latched then.
 */
#include "pc98/printer_interface.h"

namespace pc98 {

void PrinterInterface::Attach() {
  for (std::uint16_t port :
       {kPrinterData, kPrinterStatus, kPrinterPortC, kPrinterControl}) {
    AttachPort(port, this);
  }
}

void PrinterInterface::Detach() {
  for (std::uint16_t port :
       {kPrinterData, kPrinterStatus, kPrinterPortC, kPrinterControl}) {
    AttachPort(port, nullptr);
  }
}

std::uint8_t PrinterInterface::In(std::uint16_t port) {
  switch (port) {
  case kPrinterStatus:
    return sink_ != nullptr && sink_->Ready() ? kPrinterReady : 0;
  case kPrinterPortC:
    return port_c_;
  case kPrinterData:
    return data_;
  default:
    // The control register cannot be read back.
    return 0xFF;
  }
}

void PrinterInterface::Out(std::uint16_t port, std::uint8_t value) {
  if (port == kPrinterData) {
    data_ = value;
    return;
  }
  if (port != kPrinterControl) {
    return;
  }
  if ((value & 0x80) != 0) {
    // A mode set: the 8255 clears its outputs, the strobe included.
    port_c_ = 0;
    return;
  }
  // 0Fh gives (0Fh >> 1) & 7 = 7, so bit is 80h.
  const auto bit = static_cast<std::uint8_t>(1u << ((value >> 1) & 7));
  const bool was_high = (port_c_ & kStrobeBit) != 0;
  port_c_ = (value & 1) != 0 ? (port_c_ | bit) : (port_c_ & ~bit);
  const bool is_high = (port_c_ & kStrobeBit) != 0;
  // Setting a strobe that is already high sends nothing.
  if (!was_high && is_high && sink_ != nullptr) {
    sink_->Put(data_);
  }
}

}  // namespace pc98
