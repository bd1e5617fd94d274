// Placeholder so that a subsystem without sources still forms a library.
namespace { [[maybe_unused]] int thornvaleEmptyLibrary = 0; }
