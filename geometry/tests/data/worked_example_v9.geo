<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="9">
<Compartment class_id="0" tracking_level="1" version="0" object_id="_0">
	<width>20</width>
	<length>20</length>
	<height>20</height>
	<threshold>0.5</threshold>
	<gridConstant>1e-006</gridConstant>
	<Cells class_id="1" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="1" version="0" object_id="_1">
			<colorIndex>0</colorIndex>
			<position class_id="3" tracking_level="0" version="0">
				<x>10</x>
				<y>10</y>
				<z>10</z>
			</position>
			<name>Cell</name>
			<Protrusions class_id="4" tracking_level="0" version="0">
				<count>1</count>
				<item_version>0</item_version>
				<item class_id="5" tracking_level="1" version="0" object_id="_2">
					<position>
						<x>0</x>
						<y>0</y>
						<z>0</z>
					</position>
					<radius>2</radius>
					<sourceId>b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b30</sourceId>
				</item>
			</Protrusions>
			<Regions class_id="7" tracking_level="0" version="0">
				<count>1</count>
				<item_version>0</item_version>
				<item class_id="6" tracking_level="1" version="0" object_id="_3">
					<SourceTerm object_id="_4">
						<position>
							<x>1</x>
							<y>0</y>
							<z>0</z>
						</position>
						<radius>2.2</radius>
						<sourceId>0a9d4e72-3c1b-4f85-a6e2-7b0c5d8f4a13</sourceId>
					</SourceTerm>
					<label>Front</label>
				</item>
			</Regions>
			<regionThreshold>0.5</regionThreshold>
			<relativeRelaxedSurface>1</relativeRelaxedSurface>
			<relativeRelaxedVolume>1</relativeRelaxedVolume>
			<nuclearThreshold>0.5</nuclearThreshold>
			<NucleusSource>
				<count>1</count>
				<item_version>0</item_version>
				<item class_id_reference="5" object_id="_5">
					<position>
						<x>0</x>
						<y>0</y>
						<z>0</z>
					</position>
					<radius>1.5</radius>
					<sourceId>e3b7051c-9d2a-4a6f-b184-6c3e0f9a7d25</sourceId>
				</item>
			</NucleusSource>
			<theCompartment class_id_reference="0" object_id_reference="_0"></theCompartment>
			<cellId>6f1c2b7a-0d4e-4c3b-9a58-2e7d1f0b3c49</cellId>
		</item>
	</Cells>
</Compartment>
</boost_serialization>
