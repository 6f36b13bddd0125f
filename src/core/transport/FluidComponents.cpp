/*
 * Keeps the amounts in fluid ports and tanks within their capacity, tells listeners when one
 * changes, and saves and prints the components that hold them. Sinks and sources share the port
 * helpers at the top, so lookup, clamping and the port record work the same for inputs and
 * outputs. A source also has a tank of its own, which reports through the same event under
 * TankIndex. Loading writes the fields directly and fires no event.
 */
#include "core/transport/FluidComponents.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

uint8_t firstOf(const FluidPortArray& ports, FluidType type) {
  // The lowest index wins when several ports carry the same fluid. Asking for FluidType::None
  // finds the first port without a fluid.
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].type == type) return static_cast<uint8_t>(i);
  }
  return NoPort;
}

FluidIO& portAt(FluidPortArray& ports, int32_t index) {
  // The sign is tested first, because a negative index cast to size_t would turn into a huge
  // number.
  if (index < 0 || static_cast<size_t>(index) >= ports.size()) {
    throw std::out_of_range("setQuantity: port index " + std::to_string(index) + " is outside 0-3");
  }
  return ports[static_cast<size_t>(index)];
}

void setPort(FluidIO& port, uint16_t quantity, uint64_t index, EventIndex& changed) {
  // With capacity 300, a request for 500 stores 300. Repeating it ends at the next line, so
  // listeners hear only real changes.
  const uint16_t next = std::min(quantity, port.capacity);
  if (next == port.quantity) return;
  port.quantity = next;
  // Fired after the store, so a listener that reads the port sees the new amount.
  changed.invoke(index);
}

void writePorts(WriteStream& out, const FluidPortArray& ports) {
  out.append(static_cast<uint8_t>(ports.size()));
  // Each port goes out as its raw 16 bytes, so a change to the layout of FluidIO changes the save
  // format.
  for (const FluidIO& port : ports) out.append(port);
}

// A saved count above four, or one the section cannot hold, is damage: the record is refused
// (logged, ports unchanged) and the section's end still lets the next record start right.
void readPorts(ReadStream& in, FluidPortArray& ports, const char* record) {
  const uint8_t count = in.read<uint8_t>();
  // An earlier read may already have failed, as with a source's tank values; the count would then
  // mean nothing.
  if (in.failed()) return;
  // Four ports need 64 bytes after the count. Both tests come before the first port is written,
  // which is what leaves the array unchanged on refusal.
  if (count > ports.size() || uint64_t{count} * sizeof(FluidIO) > in.remaining()) {
    LOG_FAIL << "Damaged " << record << " record: " << static_cast<uint32_t>(count) << " ports (at most "
             << ports.size() << ")";
    in.fail("fluid port count");
    return;
  }
  // A count below four fills the first ports and leaves the others as they were.
  for (uint8_t i = 0; i < count; ++i) ports[i] = in.read<FluidIO>();
}

}  // namespace

// ---- FluidSinkComponent ------------------------------------------------------------------------

uint8_t FluidSinkComponent::get(FluidType type) const { return firstOf(inputs, type); }

void FluidSinkComponent::setQuantity(int32_t index, uint16_t quantity) {
  // portAt throws before setPort runs, so a bad index neither changes a port nor reaches a
  // listener.
  setPort(portAt(inputs, index), quantity, static_cast<uint64_t>(index), onQuantityChanged);
}

void FluidSinkComponent::serialize(WriteStream& out) {
  out.partition();
  writePorts(out, inputs);
  out.merge();
}

void FluidSinkComponent::deserialize(ReadStream& in) {
  in.partition();
  readPorts(in, inputs, "fluid sink");
  // Reached after a refused record too, because readPorts returns instead of throwing.
  in.merge();
}

// ---- FluidSourceComponent ----------------------------------------------------------------------

uint8_t FluidSourceComponent::get(FluidType type) const { return firstOf(outputs, type); }

void FluidSourceComponent::setQuantity(uint16_t value) {
  const uint16_t next = std::min(value, capacity);
  if (next == quantity) return;
  quantity = next;
  // TankIndex has all bits set and so can't be mistaken for an output index from 0 to 3.
  onQuantityChanged.invoke(TankIndex);
}

void FluidSourceComponent::setQuantity(int32_t index, uint16_t value) {
  setPort(portAt(outputs, index), value, static_cast<uint64_t>(index), onQuantityChanged);
}

void FluidSourceComponent::serialize(WriteStream& out) {
  out.partition();
  // The tank values come before the ports, and deserialize must read them in this order.
  out.append(quantity);
  out.append(capacity);
  writePorts(out, outputs);
  out.merge();
}

void FluidSourceComponent::deserialize(ReadStream& in) {
  in.partition();
  // Read into locals first, so a record cut short here leaves the tank as it was.
  const auto savedQuantity = in.read<uint16_t>();
  const auto savedCapacity = in.read<uint16_t>();
  if (!in.failed()) {
    quantity = savedQuantity;
    capacity = savedCapacity;
  }
  readPorts(in, outputs, "fluid source");
  in.merge();
}

// ---- WellspringComponent -----------------------------------------------------------------------

void WellspringComponent::serialize(WriteStream& out) {
  // A fixed-size record with no section around it: both sides must agree on its 6 bytes, or the
  // data that follows is read from the wrong place.
  out.writeEntity(extractor);
  out.append(generation);
}

void WellspringComponent::deserialize(ReadStream& in) {
  extractor = in.readEntity();
  generation = in.read<uint16_t>();
}

// ---- text forms --------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const FluidIO& port) {
  return out << "FluidIO<\n"
             << "    type=" << static_cast<uint32_t>(port.type) << "\n"
             << "    quantity= " << port.quantity << "\n"
             << "    capacity=" << port.capacity << "\n"
             << "    position=" << toString(port.position) << "\n"
             << "    direction=" << static_cast<uint32_t>(port.direction) << "\n"
             << "\n>";
}

std::ostream& operator<<(std::ostream& out, const FluidSinkComponent& component) {
  out << "FluidSink<\n";
  for (const FluidIO& port : component.inputs) {
    // Ports without a fluid are left out, so an unused sink prints only its frame.
    if (port.type != FluidType::None) out << port;
  }
  return out << "\n>";
}

std::ostream& operator<<(std::ostream& out, const FluidSourceComponent& component) {
  out << "FluidSource<\n"
      << "    quantity= " << component.quantity << "\n "
      << "    capacity=" << component.capacity << "\n";
  for (const FluidIO& port : component.outputs) {
    if (port.type != FluidType::None) out << port;
  }
  return out << "\n>";
}

std::ostream& operator<<(std::ostream& out, const WellspringComponent& component) {
  return out << "Wellspring<\n"
             << "    type= " << static_cast<uint32_t>(component.type) << "\n "
             << "    generation= " << component.generation << "    extractor= " << component.extractor << "\n>";
}

}  // namespace torvo
