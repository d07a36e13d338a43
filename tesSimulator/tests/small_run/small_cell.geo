<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<Compartment class_id="0" tracking_level="1" version="0" object_id="_0">
	<width>6</width>
	<length>6</length>
	<height>6</height>
	<threshold>5.000000000e-01</threshold>
	<gridConstant>9.999999975e-07</gridConstant>
	<Cells class_id="1" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="1" version="0" object_id="_1">
			<colorIndex>0</colorIndex>
			<position class_id="3" tracking_level="0" version="0">
				<x>2.500000000e+00</x>
				<y>2.500000000e+00</y>
				<z>2.500000000e+00</z>
			</position>
			<name>Cell</name>
			<Protrusions class_id="4" tracking_level="0" version="0">
				<count>1</count>
				<item_version>0</item_version>
				<item class_id="5" tracking_level="1" version="0" object_id="_2">
					<position>
						<x>0.000000000e+00</x>
						<y>0.000000000e+00</y>
						<z>0.000000000e+00</z>
					</position>
					<radius>2.200000048e+00</radius>
					<sourceId>00000000-0000-4000-8000-000000000002</sourceId>
				</item>
			</Protrusions>
			<Regions class_id="7" tracking_level="0" version="0">
				<count>2</count>
				<item_version>0</item_version>
				<item class_id="6" tracking_level="1" version="0" object_id="_3">
					<SourceTerm object_id="_4">
						<position>
							<x>-1.000000000e+00</x>
							<y>0.000000000e+00</y>
							<z>0.000000000e+00</z>
						</position>
						<radius>2.000000000e+00</radius>
						<sourceId>00000000-0000-4000-8000-000000000003</sourceId>
					</SourceTerm>
					<label>left</label>
				</item>
				<item class_id_reference="6" object_id="_5">
					<SourceTerm object_id="_6">
						<position>
							<x>1.000000000e+00</x>
							<y>0.000000000e+00</y>
							<z>0.000000000e+00</z>
						</position>
						<radius>2.000000000e+00</radius>
						<sourceId>00000000-0000-4000-8000-000000000004</sourceId>
					</SourceTerm>
					<label>right</label>
				</item>
			</Regions>
			<regionThreshold>5.000000000e-01</regionThreshold>
			<relativeRelaxedSurface>1.000000000e+00</relativeRelaxedSurface>
			<relativeRelaxedVolume>1.000000000e+00</relativeRelaxedVolume>
			<nuclearThreshold>5.000000000e-01</nuclearThreshold>
			<NucleusSource>
				<count>0</count>
				<item_version>0</item_version>
			</NucleusSource>
			<theCompartment class_id_reference="0" object_id_reference="_0"></theCompartment>
			<cellId>00000000-0000-4000-8000-000000000001</cellId>
		</item>
	</Cells>
</Compartment>
</boost_serialization>
