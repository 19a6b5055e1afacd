namespace low {

int low();

} // namespace low
